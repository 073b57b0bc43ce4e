/*
 * Edits the encryption settings of the current profile: the WEP keys, the WEP2 key, and the WPA
 * mode with its passphrase. The constructor loads the stored values or seeds defaults, then lets a
 * pending survey selection override them; OnInitDialog shows the result. The change handlers first
 * copy the controls into the members, then enable controls from the members, with
 * enableWpaControls last because it overrides the rest. Key texts do not pass through
 * DoDataExchange but are fetched from the key fields, so takeControls must run before they are
 * checked or written. OnApply writes to the store only once OnCheckApply has accepted.
 */
#include "gui/security_page.h"

#include "framework/data_exchange.h"
#include "framework/layout.h"
#include "framework/message_box.h"
#include "framework/property_sheet.h"
#include "gui/key_edit.h"
#include "profiles/key_rules.h"
#include "profiles/profile_store.h"
#include "profiles/profile_values.h"
#include "profiles/wpa_rules.h"
#include "ui_security_page.h"

#include <algorithm>
#include <optional>

using namespace framework;

namespace {

// The values of this page, in the order in which they are seeded and written.
constexpr const char* kSeeded[] = {"SecurityEnable", "AuthAlgorithm", "EncryMode", "WepKeyID", "KeyFormat",
                                   "Wep2Key",        "Key1",          "Key2",      "Key3",     "Key4",
                                   "Key1Bit",        "Key2Bit",       "Key3Bit",   "Key4Bit"};
// The item index in the authentication list, which is also the number stored as AuthAlgorithm.
constexpr int kSharedKey = 1;
constexpr int kDefaultKeyRadios[] = {k9172security::IDC_KEY1_DEFAULT, k9172security::IDC_KEY2_DEFAULT,
                                     k9172security::IDC_KEY3_DEFAULT, k9172security::IDC_KEY4_DEFAULT};

std::string CurrentSection()
{
    return profiles::ProfileSection(profiles::GetProfileString("Profile", "CurrentProfile", ""));
}

std::string KeyName(int n)
{
    return "Key" + std::to_string(n);
}

} // namespace

k9172security::k9172security(gui::SheetState& state)
    : PropertyPage(142, BuildForm<Ui::k9172security>, QStringLiteral("Security")), m_state(state),
      m_section(CurrentSection())
{
    if (profiles::ReadProfileInt(m_section, "valid") != 0) {
        using profiles::ReadProfileInt;
        // A choice that names no item of its list loads its new-profile default: the page always shows a
        // choice and never stores, nor checks the keys against, one that does not exist.
        auto readChoice = [this](const char* name) {
            return profiles::ReadProfileChoice(m_section, name, profiles::ProfileValueRow(name).readInt);
        };
        m_keyFormat = readChoice("KeyFormat");
        m_authentication = readChoice("AuthAlgorithm");
        m_encryption = ReadProfileInt(m_section, "SecurityEnable");
        m_encryptionMode = ReadProfileInt(m_section, "EncryMode");
        m_defaultKey = readChoice("WepKeyID");
        m_loadedEncryptionMode = m_encryptionMode;
        m_loadedDefaultKey = m_defaultKey;
        for (int n = 1; n <= 4; ++n) {
            m_keyLength[n - 1] = ReadProfileInt(m_section, (KeyName(n) + "Bit").c_str());
            m_keyText[n - 1] = profiles::ReadProfileText(m_section, KeyName(n).c_str());
        }
        m_keyText[4] = profiles::ReadProfileText(m_section, "Wep2Key");
        m_wpaMode =
            static_cast<int>(profiles::WpaModeFromNumber(profiles::ReadProfileChoice(m_section, "WpaMode")));
        m_passphrase = QString::fromStdString(profiles::ReadProfileText(m_section, "WpaPassphrase"));
        // The mode list uses the WPA mode as its index: WPA mode 2 selects item 2. With WPA mode
        // 0, EncryMode 0 selects item 0, while a nonzero EncryMode has no item, so -1 leaves the
        // list without a selection.
        m_modeIndex = m_wpaMode != 0 ? m_wpaMode : (m_encryptionMode != 0 ? -1 : 0);
    } else {
        // Only the store is filled here; the members keep the values they were initialised with.
        // The constructor does not set "valid".
        const profiles::StoreChange change;
        profiles::SeedProfileValues(m_section, kSeeded);
    }
    // The survey selection overrides what was just loaded, so this block has to follow the load.
    if (m_state.surveyFlag) {
        const std::optional<profiles::WpaMode> wpa =
            profiles::WpaModeForSurveySecurity(m_state.surveySelection.security);
        if (m_state.surveySelection.security == "WEP") {
            m_encryption = 1;
            m_wpaMode = 0;
            m_modeIndex = m_encryptionMode != 0 ? -1 : 0;
            AfxMessageBox(QStringLiteral("WEP Key is required!\nPlease have your WEP key ready."),
                          MB_OK | MB_ICONINFORMATION);
        } else if (wpa) {
            // A WPA2 or WPA3 network: the mode it asks for, the passphrase still to be typed.
            m_encryption = 1;
            m_wpaMode = static_cast<int>(*wpa);
            m_modeIndex = m_wpaMode;
            AfxMessageBox(QStringLiteral("WPA passphrase is required!\nPlease have your passphrase ready."),
                          MB_OK | MB_ICONINFORMATION);
        } else {
            // Any security text that is neither "WEP" nor mapped to a WPA mode ends here, with
            // encryption off.
            m_encryption = 0;
        }
        // A state supplied by the caller outlives this sheet. With the flag left set, the next
        // profile opened for editing would take over the old survey selection too.
        m_state.surveyFlag = false;
    }
}

void k9172security::DoDataExchange(DataExchange& dx)
{
    dx.Radio({IDC_ASCII, IDC_HEXADECIMAL}, m_keyFormat);
    dx.CBIndex(IDC_AUTHENTICATION, m_authentication);
    dx.Check(IDC_ENCRYPTION, m_encryption);
    dx.CBIndex(IDC_ENCRYPTION_MODE, m_modeIndex);
    if (dx.saving()) {
        // WEP keeps no WEP2 mode; WEP2 (no item) and the WPA modes keep the stored one, which WPA overrides.
        m_wpaMode = std::max(m_modeIndex, 0);
        // With a loaded EncryMode of 1, index -1 gives WPA mode 0 and EncryMode 1, index 0 gives 0
        // and 0, and index 2 gives WPA mode 2 with EncryMode back at 1.
        m_encryptionMode = m_modeIndex == 0 ? 0 : m_loadedEncryptionMode;
    }
    dx.Text(IDC_PASSPHRASE, m_passphrase);
    for (size_t i = 0; i < 4; ++i)
        dx.Radio({kLengthRadios[i][0], kLengthRadios[i][1]}, m_keyLength[i]);
    dx.Radio({IDC_KEY1_DEFAULT, IDC_KEY2_DEFAULT, IDC_KEY3_DEFAULT, IDC_KEY4_DEFAULT}, m_defaultKey);
}

// Fields are numbered from 1 to 5, where 5 holds the Wep2Key text. The result is null when the
// widget is not a CKeyEdit.
CKeyEdit* k9172security::keyEdit(int n) const
{
    return dynamic_cast<CKeyEdit*>(itemWidget(kKeyFields[n - 1]));
}

// Only keys 1 to 4 have a length choice, so the n <= 4 test also keeps the read of m_keyLength in
// range.
void k9172security::setKeyFormatOf(int n)
{
    if (CKeyEdit* edit = keyEdit(n))
        edit->SetKeyFormat(n <= 4, m_keyFormat == 1, n <= 4 && m_keyLength[n - 1] != 0);
}

// Does not touch the WEP2 key or the passphrase: callers set the first themselves and leave the
// second to enableWpaControls.
void k9172security::enableEncryptionGroup(bool list, bool formats, bool wepKeys)
{
    enableItem(IDC_ENCRYPTION_MODE, list);
    enableItem(IDC_ASCII, formats);
    enableItem(IDC_HEXADECIMAL, formats);
    for (int n = 0; n < 4; ++n) {
        enableItem(kDefaultKeyRadios[n], wepKeys);
        enableItem(kKeyFields[n], wepKeys);
        enableItem(kLengthRadios[n][0], wepKeys);
        enableItem(kLengthRadios[n][1], wepKeys);
    }
}

// Has to run after the WEP controls are set: with a WPA mode it disables them again, whatever the
// caller chose, and without one it leaves them as they are. The passphrase needs both encryption
// and a WPA mode, so mode 2 with encryption off and no Shared Key keeps it disabled.
void k9172security::enableWpaControls()
{
    const bool on = m_encryption != 0 || m_authentication == kSharedKey;
    const bool wpa = m_wpaMode != 0;
    if (wpa) {
        enableEncryptionGroup(on, false, false);
        enableItem(IDC_WEP2_KEY, false);
    }
    enableItem(IDC_PASSPHRASE, on && wpa);
    enableItem(IDC_SHOW_PASSPHRASE, on && wpa);
}

// Shared Key needs encryption: the check box is set and locked.
void k9172security::lockEncryptionOn()
{
    checkItem(IDC_ENCRYPTION, BST_CHECKED);
    // The member must follow the control: OnInitDialog ends with UpdateData(false), which would
    // clear the box again if m_encryption were still 0.
    m_encryption = 1;
    enableItem(IDC_ENCRYPTION, false);
}

// Decides from the members the constructor filled, because the controls receive their values only
// at the end. The key fields are filled one by one, since UpdateData does not reach them.
bool k9172security::OnInitDialog()
{
    PropertyPage::OnInitDialog();
    const bool wep2 = m_encryptionMode != 0;
    if (m_authentication == kSharedKey) {
        enableEncryptionGroup(true, true, !wep2);
        enableItem(IDC_WEP2_KEY, wep2);
        lockEncryptionOn();
    } else if (m_encryption != 0) {
        enableEncryptionGroup(true, true, true);
        enableItem(IDC_WEP2_KEY, true);
        enableItem(IDC_ENCRYPTION, true);
    } else {
        enableEncryptionGroup(false, false, false);
        enableItem(IDC_WEP2_KEY, false);
        enableItem(IDC_ENCRYPTION, true);
    }
    enableItem(IDC_AUTHENTICATION, m_state.record.NetworkType != 0);
    enableWpaControls();
    limitItemText(IDC_PASSPHRASE, profiles::kMaxPassphraseText);
    // Stored texts are shown as they are, even when they do not fit the format; their bytes stay as stored
    // unless the user changes them.
    for (int n = 1; n <= 5; ++n) {
        setKeyFormatOf(n);
        keyEdit(n)->SetKeyBytes(m_keyText[n - 1]);
    }
    UpdateData(false);
    return true;
}

// The authentication choice is available only while the Configuration page's mode is Infrastructure.
bool k9172security::OnSetActive()
{
    enableItem(IDC_AUTHENTICATION, m_state.editedNetworkType != 0);
    return PropertyPage::OnSetActive();
}

// A bad passphrase keeps the user on the page while a WPA mode is in force. WEP keys are not
// checked here but in OnCheckApply, so the page can be left with a key half typed.
bool k9172security::OnKillActive()
{
    return PropertyPage::OnKillActive() && CheckPassphrase();
}

// Every notification marks the page as changed before it is handled.
void k9172security::OnCommand(int id, int notification)
{
    // Showing or hiding the passphrase changes no setting, so it returns before the page is marked
    // as changed.
    if (id == IDC_SHOW_PASSPHRASE) {
        setItemTextHidden(IDC_PASSPHRASE, isItemChecked(IDC_SHOW_PASSPHRASE) != BST_CHECKED);
        return;
    }
    SetModified(true);
    if (id == IDC_ENCRYPTION && notification == BN_CLICKED)
        OnEncryptionToggle();
    else if (id == IDC_AUTHENTICATION && notification == CBN_SELCHANGE)
        OnAuthenticationChange();
    else if (id == IDC_ENCRYPTION_MODE && notification == CBN_SELCHANGE)
        OnEncryptionModeChange();
    else if (notification == EN_SETFOCUS)
        OnKeyFocus(id);
}

// The exchange comes first because the decisions below read the members. Shared Key counts as
// encryption on, whatever the check box says.
void k9172security::OnEncryptionToggle()
{
    UpdateData(true);
    const bool wep2 = m_encryptionMode != 0;
    const bool on = m_encryption != 0 || m_authentication == kSharedKey;
    enableEncryptionGroup(on, on, on && !wep2);
    enableItem(IDC_WEP2_KEY, on && wep2);
    enableItem(IDC_AUTHENTICATION, m_state.editedNetworkType != 0);
    enableWpaControls();
}

// Choosing Shared Key ticks and locks the encryption box. The tick stays when another choice
// follows, so the next exchange reads m_encryption as 1 and the second branch runs, not the last
// one.
void k9172security::OnAuthenticationChange()
{
    UpdateData(true);
    const bool wep2 = m_encryptionMode != 0;
    if (m_authentication == kSharedKey) {
        enableEncryptionGroup(true, !wep2, !wep2);
        enableItem(IDC_WEP2_KEY, wep2);
        lockEncryptionOn();
        enableItem(IDC_AUTHENTICATION, true);
    } else if (m_encryption != 0) {
        enableEncryptionGroup(true, !wep2, !wep2);
        enableItem(IDC_WEP2_KEY, wep2);
        enableItem(IDC_ENCRYPTION, !wep2);
        enableItem(IDC_AUTHENTICATION, true);
    } else {
        enableEncryptionGroup(false, false, false);
        enableItem(IDC_WEP2_KEY, false);
        enableItem(IDC_ENCRYPTION, true);
    }
    enableWpaControls();
}

// The exchange has already derived m_encryptionMode from the new list index. If the loaded
// EncryMode was 1 and the user picks item 2, wep2 is true and the WEP2 field is enabled here,
// until enableWpaControls disables it for WPA.
void k9172security::OnEncryptionModeChange()
{
    UpdateData(true);
    const bool wep2 = m_encryptionMode != 0;
    enableItem(IDC_ASCII, !wep2);
    enableItem(IDC_HEXADECIMAL, !wep2);
    for (int n = 0; n < 4; ++n) {
        enableItem(kDefaultKeyRadios[n], !wep2);
        enableItem(kKeyFields[n], !wep2);
        enableItem(kLengthRadios[n][0], !wep2);
        enableItem(kLengthRadios[n][1], !wep2);
    }
    enableItem(IDC_WEP2_KEY, wep2);
    enableWpaControls();
}

// A changed format or length takes effect on a field when the user enters it.
void k9172security::OnKeyFocus(int fieldId)
{
    for (int n = 1; n <= 5; ++n) {
        if (kKeyFields[n - 1] == fieldId) {
            // Fetches the format and length radios as they stand now, since setKeyFormatOf reads
            // only the members. Focus on a field outside kKeyFields, such as the passphrase,
            // matches nothing and gets no exchange here.
            UpdateData(true);
            setKeyFormatOf(n);
        }
    }
}

void k9172security::reportKeyFault(int n, const QString& message)
{
    reportFault(kKeyFields[n - 1], message);
}

// Brings this page to the front first, because a check can fail while another tab is showing.
// Focus is set after the message box, which takes it while open, and the whole text is selected so
// that typing replaces it.
void k9172security::reportFault(int field, const QString& message)
{
    if (PropertySheet* own = sheet()) {
        for (int index = 0; index < own->pageCount(); ++index) {
            if (own->page(index) == this)
                own->SetActivePage(index);
        }
    }
    AfxMessageBox(message, MB_OK);
    setItemFocus(field);
    setItemSelection(field, 0, -1);
}

// Tests the text in m_keyText, not the field on screen, so takeControls has to come first. The
// required length follows from the format and, for keys 1 to 4, from the length choice.
bool k9172security::CheckKey(int n)
{
    const std::string& text = m_keyText[n - 1];
    const bool wepKey = n <= 4;
    const int required = profiles::KeyTextLength(wepKey, m_keyFormat == 1, wepKey && m_keyLength[n - 1] != 0);
    const profiles::KeyFault fault = profiles::CheckKeyText(text, required, m_keyFormat);
    if (fault == profiles::KeyFault::None)
        return true;
    reportKeyFault(n, QString::fromStdString(profiles::KeyFaultMessage(fault, required, m_keyFormat)));
    return false;
}

// A selected WPA mode alone is not enough: with encryption off and no Shared Key it has no effect,
// its passphrase is not checked and OnApply does not store it.
bool k9172security::WpaChosen() const
{
    return m_wpaMode != 0 && (m_encryption != 0 || m_authentication == kSharedKey);
}

// Passes at once when WPA is not in force, so a leftover or empty passphrase does not block a WEP
// or open profile. It reads m_passphrase, which must already hold the text on screen.
bool k9172security::CheckPassphrase()
{
    if (!WpaChosen() || profiles::PassphraseValid(m_passphrase.toStdString()))
        return true;
    reportFault(IDC_PASSPHRASE, QString::fromStdString(profiles::PassphraseFaultMessage()));
    return false;
}

void k9172security::takeControls()
{
    UpdateData(true);
    // A negative value means that no default key is selected. Without this step it would be stored
    // as WepKeyID; a nonzero EncryMode gets the loaded choice back, and EncryMode 0 falls back to
    // 0, the first key.
    if (m_defaultKey < 0)
        m_defaultKey = m_encryptionMode != 0 ? m_loadedDefaultKey : 0;
    for (int n = 1; n <= 5; ++n)
        m_keyText[n - 1] = keyEdit(n)->GetKeyBytes();
}

// Stops at the first fault, which has then been reported to the user. With encryption off and no
// Shared Key the keys are accepted unchecked, and OnApply still stores them.
bool k9172security::OnCheckApply()
{
    takeControls();
    // The WEP controls a WPA mode disables keep their values unchecked.
    if (WpaChosen())
        return CheckPassphrase();
    if (m_encryption != 0 || m_authentication == kSharedKey) {
        if (m_encryptionMode == 0) {
            for (int n = 1; n <= 4; ++n) {
                if (!CheckKey(n))
                    return false;
            }
            // m_defaultKey counts from 0 and the fields from 1: a value of 2 tests m_keyText[2]
            // and reports the fault on key 3. Of the four WEP keys, only the default one is tested
            // for emptiness here.
            if (m_defaultKey >= 0 && m_defaultKey <= 3 && m_keyText[m_defaultKey].empty()) {
                reportKeyFault(m_defaultKey + 1, QStringLiteral("Default Key should not be empty"));
                return false;
            }
        } else {
            if (!CheckKey(5))
                return false;
            if (m_keyText[4].empty()) {
                reportKeyFault(5, QStringLiteral("You should input at least one key"));
                return false;
            }
        }
    }
    return true;
}

bool k9172security::OnApply()
{
    if (!OnCheckApply())
        return false;
    // Looked up again rather than kept from the constructor, so that the values go to the profile
    // "CurrentProfile" names at this moment.
    m_section = CurrentSection();
    // Stays in scope until the return, so all the writes below and the base class's OnApply fall
    // within it.
    const profiles::StoreChange change;
    auto writeInt = [this](const char* name, int value) {
        profiles::WriteProfileInt(m_section, name, value);
    };
    auto writeText = [this](const std::string& name, const std::string& text) {
        profiles::WriteProfileString(m_section, name, text.c_str());
    };
    writeInt("SecurityEnable", m_encryption);
    writeInt("AuthAlgorithm", m_authentication);
    writeInt("EncryMode", m_encryptionMode);
    writeInt("WepKeyID", m_defaultKey);
    writeInt("KeyFormat", m_keyFormat);
    writeText("Wep2Key", m_keyText[4]);
    for (int n = 1; n <= 4; ++n)
        writeText(KeyName(n), m_keyText[n - 1]);
    for (int n = 1; n <= 4; ++n)
        writeInt((KeyName(n) + "Bit").c_str(), m_keyLength[n - 1]);
    writeInt("SecurityEnable", m_encryption);
    // When WPA is not in force, mode 0 and an empty passphrase are passed even if the members
    // still hold others: mode 2 with encryption off and no Shared Key is written as 0.
    if (WpaChosen())
        profiles::WriteWpaValues(m_section, m_wpaMode, m_passphrase.toStdString());
    else
        profiles::WriteWpaValues(m_section, 0, "");
    return PropertyPage::OnApply();
}
