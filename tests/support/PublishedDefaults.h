#pragma once
// The published properties whose declared default (the value a description leaves out) differs
// from what a freshly constructed object holds: every name listed here is a value that a written
// description would silently lose or invent.

#include "platform/streaming/PropertyTable.h"

#include <string>
#include <vector>

inline std::vector<std::string> DefaultsDifferingFrom(TPersistent& fresh)
{
    std::vector<std::string> differing;
    for (const TPropertyInfo& p : PublishedProperties(fresh.ClassInfo())) {
        if (p.OrdinalDefault && p.GetOrdinal(fresh) != *p.OrdinalDefault)
            differing.push_back(p.Name);
        if (p.StringDefault && p.GetString(fresh) != *p.StringDefault)
            differing.push_back(p.Name);
    }
    return differing;
}
