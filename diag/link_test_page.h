#pragma once
// The "Link Test" page of the main sheet (dialog 144).

#include "framework/property_page.h"

class k9172linktest final : public framework::PropertyPage
{
public:
    k9172linktest();
};
