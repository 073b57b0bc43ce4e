#include "gui/profile_page.h"

#include "driver/adapter_discovery.h"
#include "driver/driver_channel.h"
#include "framework/data_exchange.h"
#include "framework/layout.h"
#include "framework/message_box.h"
#include "gui/new_profile_dialog.h"
#include "gui/profile_sheet.h"
#include "platform/os_version_code.h"
#include "profiles/driver_parameters.h"
#include "profiles/profile_store.h"
#include "profiles/profile_values.h"
#include "ui_profile_page.h"

using namespace framework;

namespace {

constexpr const char* kList = "Profile";
constexpr int kConnected = 15;

QString StoreText(const std::string& section, const char* name)
{
    return QString::fromStdString(profiles::GetProfileString(section, name, ""));
}

void WriteStoreText(const std::string& section, const char* name, const QString& text)
{
    profiles::WriteProfileString(section, name, text.toStdString().c_str());
}

std::string Section(const QString& name)
{
    return profiles::ProfileSection(name.toStdString());
}

std::string EntryName(int index)
{
    return "Profile#" + std::to_string(index);
}

} // namespace

k9172profile::k9172profile()
    : PropertyPage(182, framework::BuildForm<Ui::k9172profile>, QStringLiteral("Profile Setting"))
{
}

void k9172profile::EnableProfileControls(bool enable, bool newOnly)
{
    for (int id : {IDC_REJOIN, IDC_EDIT_PROFILE, IDC_DELETE_PROFILE, IDC_PROFILE_LIST, IDC_RENAME_PROFILE,
                   IDC_ACTIVE_PROFILE, IDC_SAME_SSID})
        enableItem(id, enable);
    enableItem(IDC_NEW_PROFILE, newOnly || enable);
    if (enable) {
        m_useZeroConfig = 0;
        UpdateData(false);
    }
}

void k9172profile::DoDataExchange(DataExchange& dx)
{
    dx.Radio({IDC_USE_PROFILE, IDC_USE_ZERO_CONFIG}, m_useZeroConfig);
    dx.Check(IDC_SAME_SSID, m_sameSsid);
}

bool k9172profile::OnInitDialog()
{
    PropertyPage::OnInitDialog();
    gui::SheetState* state = sheetState();
    if (state)
        profiles::LoadDriverParameters(state->record);
    const int entries = profiles::GetProfileInt(kList, "Entries", 0);
    const bool present = driver::ReopenAdapter();
    EnableProfileControls(present && entries != 0, present && entries == 0);

    for (int i = 0; i < entries; ++i)
        addString(IDC_PROFILE_LIST, StoreText(kList, EntryName(i).c_str()));
    const QString current = StoreText(kList, "CurrentProfile");
    if (!current.isEmpty())
        setCurrentSelection(IDC_PROFILE_LIST, findStringExact(IDC_PROFILE_LIST, current));
    for (int i = 0, n = profiles::GetProfileInt(kList, "Entries", 0); i < n; ++i)
        addString(IDC_ACTIVE_PROFILE, StoreText(kList, EntryName(i).c_str()));
    const QString active = StoreText(kList, "ActiveProfile");
    if (!active.isEmpty())
        setCurrentSelection(IDC_ACTIVE_PROFILE, findStringExact(IDC_ACTIVE_PROFILE, active));

    // On Windows XP the Zero Configuration service may manage the adapter: then nothing is applied.
    if (!(platform::OsVersionCode() == platform::kOsWindowsXp && driver::ZeroConfigManages() == 1)) {
        showProfileName(active);
        // Not asked for by the user: a link that is up with the active profile's settings stays up.
        if (services() && state->connectionState != kConnected)
            services()->ApplyProfile(gui::PageServices::ApplyKind::KeepingLink);
    }
    if (state)
        state->surveyFlag = false;
    UpdateData(false);
    return true;
}

void k9172profile::OnCommand(int id, int notification)
{
    if (notification == CBN_SELCHANGE && (id == IDC_PROFILE_LIST || id == IDC_ACTIVE_PROFILE)) {
        if (id == IDC_PROFILE_LIST)
            OnEditListChange();
        else
            OnActiveListChange();
        return;
    }
    if (notification != BN_CLICKED)
        return;
    switch (id) {
    case IDC_NEW_PROFILE:
        return OnNewProfile();
    case IDC_EDIT_PROFILE:
        return OnEditProfile();
    case IDC_DELETE_PROFILE:
        return OnDeleteProfile();
    case IDC_RENAME_PROFILE:
        return OnRenameProfile();
    case IDC_REJOIN:
        return OnRejoin();
    default:
        return;
    }
}

void k9172profile::apply()
{
    if (gui::PageServices* given = services())
        given->ApplyProfile(gui::PageServices::ApplyKind::Asked);
}

void k9172profile::showProfileName(const QString& name)
{
    if (gui::PageServices* given = services())
        given->ShowProfileName(name);
}

// The names of the profile list; the stored list while the page's window does not exist.
QStringList k9172profile::listedNames() const
{
    QStringList names;
    if (!isCreated()) {
        for (int i = 0, n = profiles::GetProfileInt(kList, "Entries", 0); i < n; ++i)
            names << StoreText(kList, EntryName(i).c_str());
        return names;
    }
    for (int i = 0, n = itemCount(IDC_PROFILE_LIST); i < n; ++i)
        names << itemString(IDC_PROFILE_LIST, i);
    return names;
}

// "Entries" and "Profile#%d" from the profile list, in its order. Entries past the end are removed, so that
// no stored entry names a profile that is gone.
void k9172profile::rewriteList()
{
    const profiles::StoreChange change;
    const int count = itemCount(IDC_PROFILE_LIST);
    profiles::WriteProfileInt(kList, "Entries", count);
    for (int i = 0; i < count; ++i)
        WriteStoreText(kList, EntryName(i).c_str(), itemString(IDC_PROFILE_LIST, i));
    for (int i = count; profiles::WriteProfileString(kList, EntryName(i), nullptr); ++i) {
    }
}

// The controls that need a profile to act on: the active list and the hidden controls with them.
void k9172profile::enableListControls(bool enable)
{
    for (int id : {IDC_ACTIVE_PROFILE, IDC_USE_PROFILE, IDC_USE_ZERO_CONFIG, IDC_SAME_SSID})
        enableItem(id, enable);
}

// Once a profile is listed, everything that acts on one is available: the profile list, its buttons, the
// active profile list and Re-join (and the hidden controls with them).
void k9172profile::enableForListedProfiles()
{
    EnableProfileControls(true, false);
    enableListControls(true);
}

int k9172profile::runProfileSheet()
{
    k9172config profileSheet(QStringLiteral("Profile Setting"), sheet(), sheetState());
    return profileSheet.DoModal();
}

void k9172profile::OnNewProfile()
{
    CNewProfileDlg dialog(sheet(), sheetState());
    dialog.m_title = QStringLiteral("Add a New Profile");
    dialog.m_takenNames = listedNames();
    if (dialog.DoModal() != IDOK)
        return;
    const QString name = dialog.m_name;
    if (runProfileSheet() != IDOK) {
        profiles::WriteProfileInt(Section(name), "valid", 0);
        const int selected = currentSelection(IDC_PROFILE_LIST);
        if (selected >= 0)
            WriteStoreText(kList, "CurrentProfile", itemString(IDC_PROFILE_LIST, selected));
        return;
    }
    const int at = addString(IDC_PROFILE_LIST, name);
    if (at >= 0)
        setCurrentSelection(IDC_PROFILE_LIST, at);
    rewriteList();
    profiles::WriteProfileInt(Section(name), "valid", 1);
    const int active = addString(IDC_ACTIVE_PROFILE, name);
    if (active >= 0)
        setCurrentSelection(IDC_ACTIVE_PROFILE, active);
    enableForListedProfiles();
    WriteStoreText(kList, "ActiveProfile", name);
    showProfileName(name);
    apply();
}

void k9172profile::OnEditProfile()
{
    const int selected = currentSelection(IDC_PROFILE_LIST);
    if (selected < 0) {
        MessageBox(QStringLiteral("Please select a valid profile first!"),
                   QStringLiteral("Edit a exist Profile"), MB_OK | MB_ICONWARNING);
        return;
    }
    if (runProfileSheet() != IDOK)
        return;
    setCurrentSelection(IDC_ACTIVE_PROFILE, selected);
    const QString current = StoreText(kList, "CurrentProfile");
    WriteStoreText(kList, "ActiveProfile", current);
    showProfileName(current);
    apply();
}

void k9172profile::OnDeleteProfile()
{
    if (MessageBox(QStringLiteral("Confirm Delete?"), QStringLiteral("Delete Profile"),
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const int selected = currentSelection(IDC_PROFILE_LIST);
    QString deleted;
    if (selected >= 0) {
        deleted = itemString(IDC_PROFILE_LIST, selected);
        deleteString(IDC_PROFILE_LIST, selected);
        const int active = findStringExact(IDC_ACTIVE_PROFILE, deleted);
        if (active >= 0)
            deleteString(IDC_ACTIVE_PROFILE, active);
    }
    const int count = itemCount(IDC_PROFILE_LIST);
    int next = selected - 1;
    if (next < 0)
        next = count > 0 ? 0 : -1;
    setCurrentSelection(IDC_PROFILE_LIST, next);

    // The deleted profile's section goes with its list entry, in one change; it is the deleted profile's, not
    // whatever "CurrentProfile" names: with nothing selected, nothing was deleted. With no profile left, the
    // current profile is none rather than the deleted one.
    const QString nextName = next >= 0 ? itemString(IDC_PROFILE_LIST, next) : QString();
    {
        const profiles::StoreChange change;
        if (selected >= 0)
            profiles::RemoveProfileSection(deleted.toStdString());
        if (next >= 0 || count == 0)
            WriteStoreText(kList, "CurrentProfile", nextName);
        rewriteList();
    }

    const QString active = StoreText(kList, "ActiveProfile");
    if (selected >= 0 && !active.isEmpty() && active.compare(deleted, Qt::CaseInsensitive) == 0) {
        setCurrentSelection(IDC_ACTIVE_PROFILE, findStringExact(IDC_ACTIVE_PROFILE, nextName));
        WriteStoreText(kList, "ActiveProfile", nextName);
        showProfileName(nextName);
        // Without a profile to take its place there is nothing to apply: the download would only send the
        // deleted profile's settings again and make the adapter join with them once more.
        if (!nextName.isEmpty())
            apply();
    }
    if (count == 0) {
        // Nothing that needs a profile stays available: the lists, Edit, Delete, Rename and Re-join.
        for (int id :
             {IDC_EDIT_PROFILE, IDC_DELETE_PROFILE, IDC_RENAME_PROFILE, IDC_PROFILE_LIST, IDC_REJOIN})
            enableItem(id, false);
        enableListControls(false);
    }
}

void k9172profile::OnRenameProfile()
{
    const int selected = currentSelection(IDC_PROFILE_LIST);
    if (selected < 0) {
        MessageBox(QStringLiteral("Please select a valid profile first!"), QStringLiteral("Rename Profile"),
                   MB_OK | MB_ICONWARNING);
        return;
    }
    const QString old = itemString(IDC_PROFILE_LIST, selected);
    CNewProfileDlg dialog(sheet(), sheetState());
    dialog.m_title = QStringLiteral("Rename Profile");
    // Another case of its own name is allowed; any other profile's name is refused.
    dialog.m_takenNames = listedNames();
    dialog.m_takenNames.removeAt(selected);
    if (dialog.DoModal() != IDOK)
        return;
    const QString name = dialog.m_name;

    profiles::RenameProfileSection(old.toStdString(), name.toStdString());

    deleteString(IDC_PROFILE_LIST, selected);
    const int at = addString(IDC_PROFILE_LIST, name);
    if (at >= 0)
        setCurrentSelection(IDC_PROFILE_LIST, at);
    const int oldActive = findStringExact(IDC_ACTIVE_PROFILE, old);
    if (oldActive >= 0)
        deleteString(IDC_ACTIVE_PROFILE, oldActive);
    addString(IDC_ACTIVE_PROFILE, name);

    const QString active = StoreText(kList, "ActiveProfile");
    if (!active.isEmpty() && active.compare(old, Qt::CaseInsensitive) == 0) {
        setCurrentSelection(IDC_ACTIVE_PROFILE, findStringExact(IDC_ACTIVE_PROFILE, name));
        WriteStoreText(kList, "ActiveProfile", name);
        // The values did not change: nothing is applied.
        showProfileName(name);
    }
    WriteStoreText(kList, "CurrentProfile", name);
    rewriteList();
}

void k9172profile::OnEditListChange()
{
    const int selected = currentSelection(IDC_PROFILE_LIST);
    WriteStoreText(kList, "CurrentProfile",
                   selected >= 0 ? itemString(IDC_PROFILE_LIST, selected) : QString());
}

// Both lists hold the same names in the same order.
void k9172profile::OnActiveListChange()
{
    const int selected = currentSelection(IDC_ACTIVE_PROFILE);
    const QString name = selected >= 0 ? itemString(IDC_PROFILE_LIST, selected) : QString();
    WriteStoreText(kList, "ActiveProfile", name);
    showProfileName(name);
    apply();
}

void k9172profile::OnRejoin()
{
    apply();
}

void k9172profile::CreateProfileFromSurvey()
{
    gui::SheetState* state = sheetState();
    if (state)
        state->surveyFlag = true;
    CNewProfileDlg dialog(sheet(), state);
    dialog.m_title = QStringLiteral("Add a New Profile");
    dialog.m_takenNames = listedNames();
    QString name = dialog.m_name;

    // Only a name the dialog would accept is looked up: an SSID that could be no profile's name (a backslash,
    // a control character, nothing at all) goes through the dialog and never reaches another profile. The
    // profile found is used only when it is made for the network picked: names are compared without regard
    // to case and shown with U+FFFD for bytes that are not text, so only the SSID bytes tell networks apart.
    const bool samePick = state && CNewProfileDlg::IsPossibleName(name) &&
                          profiles::GetProfileInt(Section(name), "valid", 0) != 0 &&
                          profiles::ReadProfileText(Section(name), "SSID") == state->surveySelection.ssid;
    if (samePick) {
        // The profile keeps the name it is listed under.
        for (const QString& listed : dialog.m_takenNames) {
            if (listed.compare(name, Qt::CaseInsensitive) == 0)
                name = listed;
        }
        profiles::WriteProfileInt(Section(name), "valid", 1);
        WriteStoreText(kList, "ActiveProfile", name);
        const int listedAt = isCreated() ? findStringExact(IDC_ACTIVE_PROFILE, name) : -1;
        if (listedAt >= 0)
            setCurrentSelection(IDC_ACTIVE_PROFILE, listedAt);
        apply();
        showProfileName(name);
        return;
    }
    // A profile of another network may hold the proposed name: the proposal is one no listed profile has.
    dialog.m_name = CNewProfileDlg::FreeName(name, dialog.m_takenNames);
    const QString previousCurrent = StoreText(kList, "CurrentProfile");
    if (dialog.DoModal() != IDOK)
        return;
    name = dialog.m_name;
    if (state)
        state->surveyFlag = true;
    if (runProfileSheet() != IDOK) {
        // As for New: the current profile is again the one the profile list shows (the one before the dialog
        // while the page has no window), never the uncommitted one.
        const int selected = isCreated() ? currentSelection(IDC_PROFILE_LIST) : -1;
        WriteStoreText(kList, "CurrentProfile",
                       selected >= 0 ? itemString(IDC_PROFILE_LIST, selected) : previousCurrent);
        return;
    }

    WriteStoreText(kList, "CurrentProfile", name);
    const int entries = profiles::GetProfileInt(kList, "Entries", 0);
    profiles::WriteProfileInt(kList, "Entries", entries + 1);
    WriteStoreText(kList, EntryName(entries).c_str(), name);
    profiles::WriteProfileInt(Section(name), "valid", 1);
    WriteStoreText(kList, "ActiveProfile", name);
    apply();
    showProfileName(name);
    if (isCreated()) {
        setCurrentSelection(IDC_ACTIVE_PROFILE, addString(IDC_ACTIVE_PROFILE, name));
        setCurrentSelection(IDC_PROFILE_LIST, addString(IDC_PROFILE_LIST, name));
        enableForListedProfiles();
    }
}
