#pragma once
// Where UIScreenShot keeps a player's picture of a day: the document root, then the player id,
// year, month and day in decimal without leading zeros or separators, then ".jpg" (player 7
// on 9 March 2024: 7202439.jpg).

#include <string>

namespace rook::uicapture {

std::string ScreenShotFileName(int roleId, int year, int month, int day);
// With today's local date.
std::string TodaysScreenShotFileName(int roleId);

}  // namespace rook::uicapture
