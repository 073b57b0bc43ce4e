#pragma once
// The "Security" page of the profile sheet (dialog 142): data encryption, authentication, key format, the
// four WEP keys with their lengths and the default key, the WEP2 key of a profile that already uses one, and
// the passphrase of a WPA-Personal mode. The keys are checked before the profile is saved; the passphrase
// also when the user leaves the page.

#include "framework/property_page.h"
#include "gui/sheet_state.h"

#include <array>
#include <string>

class CKeyEdit;

class k9172security final : public framework::PropertyPage
{
public:
    enum Control : int {
        IDC_AUTHENTICATION = 1003,
        IDC_KEY4_DEFAULT = 1023,
        IDC_KEY1_LONG = 1024,
        IDC_HEXADECIMAL = 1025,
        IDC_KEY4_LONG = 1026,
        IDC_KEY3_LONG = 1027,
        IDC_KEY2_LONG = 1028,
        IDC_KEY2_DEFAULT = 1030,
        IDC_KEY2_SHORT = 1031,
        IDC_KEY3_SHORT = 1032,
        IDC_KEY4_SHORT = 1033,
        IDC_KEY3_DEFAULT = 1048,
        IDC_ENCRYPTION = 1089,
        IDC_ENCRYPTION_MODE = 1090,
        IDC_KEY4 = 1091,
        IDC_KEY1 = 1092,
        IDC_KEY2 = 1093,
        IDC_KEY3 = 1094,
        IDC_ASCII = 1095,
        IDC_KEY1_DEFAULT = 1096,
        IDC_WEP2_KEY = 1098,
        IDC_KEY1_SHORT = 1100,
        IDC_PASSPHRASE = 1101,
        IDC_SHOW_PASSPHRASE = 1102,
    };
    static constexpr int kControls[] = {
        IDC_AUTHENTICATION, IDC_KEY4_DEFAULT, IDC_KEY1_LONG,    IDC_HEXADECIMAL,     IDC_KEY4_LONG,
        IDC_KEY3_LONG,      IDC_KEY2_LONG,    IDC_KEY2_DEFAULT, IDC_KEY2_SHORT,      IDC_KEY3_SHORT,
        IDC_KEY4_SHORT,     IDC_KEY3_DEFAULT, IDC_ENCRYPTION,   IDC_ENCRYPTION_MODE, IDC_KEY4,
        IDC_KEY1,           IDC_KEY2,         IDC_KEY3,         IDC_ASCII,           IDC_KEY1_DEFAULT,
        IDC_WEP2_KEY,       IDC_KEY1_SHORT,   IDC_PASSPHRASE,   IDC_SHOW_PASSPHRASE,
    };
    // The key fields of keys 1 to 4 and of the WEP2 key (n = 5), and the length radios of keys 1 to 4.
    static constexpr int kKeyFields[] = {IDC_KEY1, IDC_KEY2, IDC_KEY3, IDC_KEY4, IDC_WEP2_KEY};
    static constexpr int kLengthRadios[4][2] = {{IDC_KEY1_SHORT, IDC_KEY1_LONG},
                                                {IDC_KEY2_SHORT, IDC_KEY2_LONG},
                                                {IDC_KEY3_SHORT, IDC_KEY3_LONG},
                                                {IDC_KEY4_SHORT, IDC_KEY4_LONG}};

    // Loads the current profile, or seeds it when it is not committed; with the survey flag set, starts
    // encryption as the chosen network needs it, and clears the flag.
    explicit k9172security(gui::SheetState& state);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    // A WPA passphrase that is not valid keeps the user on the page.
    bool OnKillActive() override;
    void DoDataExchange(framework::DataExchange& exchange) override;
    void OnCommand(int id, int notification) override;
    // The keys are checked before any page of the sheet writes.
    bool OnCheckApply() override;
    bool OnApply() override;
    void OnEncryptionToggle();
    void OnAuthenticationChange();
    void OnEncryptionModeChange();
    void OnKeyFocus(int fieldId);
    // n = 1..4 for the WEP keys, 5 for the WEP2 key: true when its text is acceptable; otherwise the fault is
    // reported, the field's text selected, and false returned.
    bool CheckKey(int n);
    // Whether the page stores a WPA mode: one is chosen while encryption is on.
    bool WpaChosen() const;
    // True when no WPA mode is chosen or its passphrase is valid; otherwise the fault is reported.
    bool CheckPassphrase();

    int m_keyFormat = 1;
    int m_authentication = 0;
    int m_encryption = 0;
    // The stored "EncryMode": nonzero is the WEP2 mode, which the list offers no item for.
    int m_encryptionMode = 0;
    // The "Encryption Mode" list: 0 WEP, then the WPA modes by their numbers; -1 (no item) for WEP2.
    int m_modeIndex = 0;
    // The chosen WPA mode's number, 0 for none, and its passphrase as typed.
    int m_wpaMode = 0;
    QString m_passphrase;
    std::array<int, 4> m_keyLength{};
    int m_defaultKey = 0;
    // Keys 1 to 4, then the WEP2 key, as bytes: the store's, or what the user typed.
    std::array<std::string, 5> m_keyText;

private:
    CKeyEdit* keyEdit(int n) const;
    void setKeyFormatOf(int n);
    // The encryption list, the format radios and the sixteen WEP key controls.
    void enableEncryptionGroup(bool list, bool formats, bool wepKeys);
    // With a WPA mode chosen, the passphrase controls take over from the WEP ones, which keep their values.
    void enableWpaControls();
    void lockEncryptionOn();
    // Brings this page to the front, reports a fault and selects the text of key n.
    void reportKeyFault(int n, const QString& message);
    void reportFault(int field, const QString& message);
    // Reads the controls and the key texts into the fields, as OK takes them.
    void takeControls();

    gui::SheetState& m_state;
    std::string m_section;
    // As loaded: the page offers no item for the WEP2 mode nor for its key's number (4), and keeps them.
    int m_loadedEncryptionMode = 0;
    int m_loadedDefaultKey = 0;
};
