#pragma once
// The help window's text as a screen reader expects a page of help: a document, named by its title, whose
// text is read by character, word and line.

class QTextBrowser;

namespace framework {

// Makes browser read as a document on the accessibility bus.
void MarkHelpDocument(QTextBrowser* browser);

} // namespace framework
