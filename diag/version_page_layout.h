/*
 * Lets callers fill a widget without including the generated form header.
 */
#pragma once

class QWidget;

void BuildVersionPageLayout(QWidget* host);
