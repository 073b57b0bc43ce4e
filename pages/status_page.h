#pragma once
// The "Status" page of the main sheet (dialog 140).

#include "framework/property_page.h"

class k9172status final : public framework::PropertyPage
{
public:
    k9172status();
};
