/*
 * Makes a report location by putting the project word, or the folder walk's word, before a
 * procedure name.
 */
#include "core/report_locations.h"

#include "core/identity.h"

namespace quillon {

std::string ReportLocation(const std::string& procedure) {
    return kLocationPrefix + procedure;
}

std::string WalkReportLocation(const std::string& procedure) {
    return kWalkLocationPrefix + procedure;
}

}  // namespace quillon
