// The commands of the main window as designed: every bar item with its caption, design state,
// function key and the operator right it needs, and the layout of the menu bar and the toolbar that
// link to them. Both the window that builds the bars and the menu-state rules read these tables.
#pragma once

#include <string_view>
#include <vector>

namespace velto {

enum class MenuItemKind { Button, CheckButton, SubMenu, Label };

struct MenuItemDef {
    const char* name;     // component name, also the object name of the action
    const char* caption;
    MenuItemKind kind = MenuItemKind::Button;
    bool visible = true;  // designed visible ("only while customising" counts as hidden)
    bool enabled = true;
    const char* shortcut = "";
    int right = -1;       // position in the operator's rights text that must be "Y"; -1 none
    const char* hint = "";
    bool checked = false;  // check buttons only
};

// One line of a bar layout. In the menu layout `level` nests: an entry belongs to the nearest
// sub-menu above it with a smaller level; "-" is a separator. A link may carry its own caption and
// may be hidden on its own.
struct MenuLinkDef {
    int level;
    const char* name;
    const char* caption = nullptr;  // the link's own caption, or null for the item's
    bool hidden = false;
    bool beginGroup = false;        // toolbar: a separator before the link
};

const std::vector<MenuItemDef>& MenuItemTable();
const MenuItemDef* FindMenuItem(std::string_view name);
const std::vector<MenuLinkDef>& MainMenuLayout();
const std::vector<MenuLinkDef>& MainToolBarLayout();

// The start-page buttons that take part in the menu state.
inline constexpr const char* kStartPageLabels[] = {"lbl_SaoMiao", "lbl_JiaoZheng", "lbl_ChaXun", "lbl_DaYin"};

}  // namespace velto
