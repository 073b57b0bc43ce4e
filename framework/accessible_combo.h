#pragma once
// Combo boxes heard by their caption: Qt names a combo box on Linux by its current item, so that a screen
// reader hears "1" where the form says "Test Count"; here its name is its caption (its accessible name or
// its label's text) and the current item is its value, as for every other input.

class QComboBox;

namespace framework {

// Gives combo this interface.
void UseComboBoxAccessible(QComboBox* combo);

} // namespace framework
