// Finds a hostile page by its name for the tests that take rows of them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostileHtmlPages.h"

namespace hostile {

// The page of that name; a name the table does not hold fails the test.
inline const Page& PageNamed(const std::vector<Page>& pages, const std::string& name) {
    for (const auto& page : pages) {
        if (name == page.name) return page;
    }
    static const Page none{"none", L""};
    ADD_FAILURE() << "no hostile page " << name;
    return none;
}

}  // namespace hostile
