#pragma once
// The "Version" page of the main sheet (dialog 148): the utility's, driver's, firmware's and hardware's
// versions. The status poll's three driver-side texts reach it through the sheet; the page shows them on
// WM_PAGE_REFRESH.
// The chip's picture and notice show unless an adapter answered that is not built on the K9172A chip.

#include "framework/property_page.h"

class k9172about final : public framework::PropertyPage
{
public:
    enum Control : int {
        IDC_DRIVER_VERSION = 1080,
        IDC_HARDWARE_VERSION = 1081,
        IDC_FIRMWARE_VERSION = 1082,
        IDC_UTILITY_VERSION = 1133,
    };
    static constexpr int kControls[] = {IDC_DRIVER_VERSION, IDC_HARDWARE_VERSION, IDC_FIRMWARE_VERSION,
                                        IDC_UTILITY_VERSION};

    k9172about();

    void DoDataExchange(framework::DataExchange& exchange) override;
    intptr_t OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override;

    // An adapter answered (its driver or firmware version is there) whose hardware id is not the K9172A
    // chip's: the page then names no chip.
    bool OtherChip() const;

    static const QString kNotExist;
    QString m_driverVersion = kNotExist;
    QString m_firmwareVersion = kNotExist;
    QString m_hardwareVersion = kNotExist;
    QString m_utilityVersion;

private:
    void showChip();
};
