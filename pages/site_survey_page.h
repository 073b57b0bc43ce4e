#pragma once
// The "Site Survey" page of the main sheet (dialog 145).

#include "framework/property_page.h"

class k9172sitesurvey final : public framework::PropertyPage
{
public:
    k9172sitesurvey();
};
