/*
 * Declares the layout builder with QWidget only forward-declared, so includers need no Qt header
 * for it.
 */
#pragma once

class QWidget;

void BuildProfilePageLayout(QWidget* host);
