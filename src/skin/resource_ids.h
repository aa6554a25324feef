// Resource ids of the skin's images and icons, and the bundle path of each.
#pragma once

#include <span>
#include <string>

namespace qiv {

// Icon ids: the launcher's own icon and the notification-area icon.
inline constexpr int kLauncherIconId = 180;
inline constexpr int kTrayIconId = 273;

// The bundle path ("/qiv/skin/<id>.png") of a PNG image of the skin, or "" for an
// id that names no image. Icon ids answer the path of their largest size.
std::string ResourcePathForId(int id);

// The bundle path of the same picture at twice the pixels
// ("/qiv/skin/<id>@2x.png"), or "" for an id without one (icons have sizes).
std::string ResourcePath2xForId(int id);

// Every PNG image id of the skin, ascending.
std::span<const int> SkinImageIds();

// The pixel sizes in which an icon id is drawn, ascending (empty for other ids).
std::span<const int> IconSizes(int icon_id);

// The bundle path of an icon id in one of its sizes, or "" when it has no such size.
std::string IconPathForId(int icon_id, int size);

// The 16 x 16 uninstall icon file that the installation unpacks (an .ico of 1150 bytes).
inline constexpr const char* kUninstallIconPath = "/qiv/icons/uninstall.ico";

}  // namespace qiv
