#include "profiles/profile_page.h"

#include "profiles/profile_page_layout.h"

k9172profile::k9172profile() : PropertyPage(182, BuildProfilePageLayout, QStringLiteral("Profile Setting"))
{
}
