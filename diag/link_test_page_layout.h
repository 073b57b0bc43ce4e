/*
 * Forward-declares QWidget, so files that include this need no Qt header for it.
 */
#pragma once

class QWidget;

void BuildLinkTestPageLayout(QWidget* host);
