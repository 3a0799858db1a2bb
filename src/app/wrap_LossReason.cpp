// The funnel steps for scripts: LossReason.launchgame ... LossReason.recommend_gate, numbers
// from 0 in step order.

#include "app/LossReason.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"

ROOK_SCRIPT_FACE(LossReason) {
    using rook::LossReason;
    constexpr auto V = [](LossReason r) { return static_cast<lua_Integer>(r); };
    rook::lua::ExposeEnum(env, "LossReason", {
        {"launchgame", V(LossReason::launchgame)},
        {"prepare_first_launch_begin", V(LossReason::prepare_first_launch_begin)},
        {"prepare_first_launch_end", V(LossReason::prepare_first_launch_end)},
        {"check_update_begin", V(LossReason::check_update_begin)},
        {"check_update_end", V(LossReason::check_update_end)},
        {"download_version_list", V(LossReason::download_version_list)},
        {"download_version_list_error", V(LossReason::download_version_list_error)},
        {"parse_version_list", V(LossReason::parse_version_list)},
        {"generate_download_list", V(LossReason::generate_download_list)},
        {"resource_decompression1_begin", V(LossReason::resource_decompression1_begin)},
        {"resource_decompression1_end", V(LossReason::resource_decompression1_end)},
        {"resource_update_begin", V(LossReason::resource_update_begin)},
        {"resource_update_end", V(LossReason::resource_update_end)},
        {"download_pre_hotupdate_version_list", V(LossReason::download_pre_hotupdate_version_list)},
        {"download_pre_hotupdate_version_list_error", V(LossReason::download_pre_hotupdate_version_list_error)},
        {"parse_pre_hotupdate_version_list", V(LossReason::parse_pre_hotupdate_version_list)},
        {"generate_pre_hotupdate_download_list", V(LossReason::generate_pre_hotupdate_download_list)},
        {"transfer_pre_hotupdate_resource_file_begin", V(LossReason::transfer_pre_hotupdate_resource_file_begin)},
        {"transfer_pre_hotupdate_resource_file_end", V(LossReason::transfer_pre_hotupdate_resource_file_end)},
        {"pre_hot_update_resource_update_begin", V(LossReason::pre_hot_update_resource_update_begin)},
        {"pre_hot_update_resource_update_end", V(LossReason::pre_hot_update_resource_update_end)},
        {"pre_resource_decompression1_begin", V(LossReason::pre_resource_decompression1_begin)},
        {"resource_decompression1_30per", V(LossReason::resource_decompression1_30per)},
        {"resource_decompression1_60per", V(LossReason::resource_decompression1_60per)},
        {"pre_resource_decompression1_end", V(LossReason::pre_resource_decompression1_end)},
        {"download_pre_release_version_list", V(LossReason::download_pre_release_version_list)},
        {"parse_pre_release_version_list", V(LossReason::parse_pre_release_version_list)},
        {"generate_pre_release_download_list", V(LossReason::generate_pre_release_download_list)},
        {"pre_release_resource_update_begin", V(LossReason::pre_release_resource_update_begin)},
        {"pre_release_resource_update_end", V(LossReason::pre_release_resource_update_end)},
        {"transfer_pre_release_resource_begin", V(LossReason::transfer_pre_release_resource_begin)},
        {"transfer_pre_release_resource_end", V(LossReason::transfer_pre_release_resource_end)},
        {"ping_test", V(LossReason::ping_test)},
        {"use_backup_gate", V(LossReason::use_backup_gate)},
        {"connect_gate", V(LossReason::connect_gate)},
        {"recommend_gate", V(LossReason::recommend_gate)},
    });
}
