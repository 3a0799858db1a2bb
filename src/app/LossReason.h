/*
 * Gives each launch-funnel step a 32-bit number, which LossTrack::Add takes together with a text
 * value.
 */
#pragma once
// The steps of the launch funnel, from the app's start to the game.

#include <cstdint>

namespace rook {

// The numbers follow from the order alone, from launchgame = 0 to recommend_gate = 35. A step put
// in the middle shifts all later ones, so code that holds the plain numbers would then mean other
// steps.
enum class LossReason : int32_t {
    launchgame,
    prepare_first_launch_begin,
    prepare_first_launch_end,
    check_update_begin,
    check_update_end,
    download_version_list,
    download_version_list_error,
    parse_version_list,
    generate_download_list,
    resource_decompression1_begin,
    resource_decompression1_end,
    resource_update_begin,
    resource_update_end,
    download_pre_hotupdate_version_list,
    download_pre_hotupdate_version_list_error,
    parse_pre_hotupdate_version_list,
    generate_pre_hotupdate_download_list,
    transfer_pre_hotupdate_resource_file_begin,
    transfer_pre_hotupdate_resource_file_end,
    pre_hot_update_resource_update_begin,
    pre_hot_update_resource_update_end,
    pre_resource_decompression1_begin,
    // The 30 and 60 per steps stand between the begin and end of pre_resource_decompression1,
    // although their names lack the "pre_".
    resource_decompression1_30per,
    resource_decompression1_60per,
    pre_resource_decompression1_end,
    download_pre_release_version_list,
    parse_pre_release_version_list,
    generate_pre_release_download_list,
    pre_release_resource_update_begin,
    pre_release_resource_update_end,
    transfer_pre_release_resource_begin,
    transfer_pre_release_resource_end,
    ping_test,
    use_backup_gate,
    connect_gate,
    recommend_gate,
};

}  // namespace rook
