#pragma once
// The "Version" page of the main sheet (dialog 148).

#include "framework/property_page.h"

class k9172about final : public framework::PropertyPage
{
public:
    k9172about();
};
