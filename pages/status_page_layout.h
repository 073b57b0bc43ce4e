/*
 * Forward-declares QWidget, so that includers need no Qt widget header.
 */
#pragma once

class QWidget;

void BuildStatusPageLayout(QWidget* host);
