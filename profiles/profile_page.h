#pragma once
// The "Profile Setting" page of the main sheet (dialog 182).

#include "framework/property_page.h"

class k9172profile final : public framework::PropertyPage
{
public:
    k9172profile();
};
