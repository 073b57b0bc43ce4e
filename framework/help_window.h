#pragma once
// Help by context number: a window of its own showing the help page of that context.

class QString;

namespace framework {

// Shows the page of the context, or the general page when there is none for it, in a window with this
// caption.
void ShowHelp(int context, const QString& caption);
// The context shown last (0 before any); for tests.
int LastHelpContext();

} // namespace framework
