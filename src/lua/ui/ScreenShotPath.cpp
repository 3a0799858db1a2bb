/*
 * Joins plain decimal numbers into a picture's file name, with today's variant taking the date
 * from the local clock.
 */
#include "lua/ui/ScreenShotPath.h"

#include <ctime>

namespace rook::uicapture {

std::string ScreenShotFileName(int roleId, int year, int month, int day) {
    return std::to_string(roleId) + std::to_string(year) + std::to_string(month) + std::to_string(day) + ".jpg";
}

std::string TodaysScreenShotFileName(int roleId) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0: 124 and 2 become 2024 and 3.
    return ScreenShotFileName(roleId, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace rook::uicapture
