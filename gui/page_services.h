#pragma once
// What the main sheet does for its pages. The sheet hands it to each page as it adds it; a page without a
// sheet (none handed) does without.

#include "driver/survey_network.h"
#include "gui/sheet_state.h"

class QString;

namespace gui {

class PageServices
{
public:
    // The state the sheet shares with its pages and their dialogs.
    virtual SheetState& State() = 0;
    // Asks the adapter for a survey; its results reach the Site Survey page.
    virtual void StartSurvey() = 0;
    enum class ApplyKind {
        // ApplyActiveProfile, then DownloadSettings: the user asked for it.
        Asked,
        // An apply the user did not ask for, which leaves alone a link that is up with the active profile's
        // settings.
        KeepingLink,
    };
    virtual void ApplyProfile(ApplyKind kind) = 0;
    // The Status page's profile text.
    virtual void ShowProfileName(const QString& name) = 0;
    // A surveyed network was picked (on the Site Survey page or in the tray menu): it becomes the survey
    // selection, and the Profile Setting page makes (or activates) its profile.
    virtual void PickSurveyNetwork(const driver::SurveyNetwork& network) = 0;

protected:
    ~PageServices() = default;
};

// A page that uses the sheet's services.
class ServicedPage
{
public:
    void SetServices(PageServices* services) { m_services = services; }
    PageServices* services() const { return m_services; }
    // The shared state; null without a sheet.
    SheetState* sheetState() const { return m_services ? &m_services->State() : nullptr; }

protected:
    ~ServicedPage() = default;

private:
    PageServices* m_services = nullptr;
};

} // namespace gui
