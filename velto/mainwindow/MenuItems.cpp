// The bar items of the main window and the layout of its menu bar and toolbar.
#include "velto/mainwindow/MenuItems.h"

namespace velto {

namespace {

using K = MenuItemKind;
// Fills the visible slot of a row. A row ending in it starts hidden but keeps the default enabled
// value of true, so showing the item later needs no separate enabling unless a state rule has
// disabled it in the meantime.
constexpr bool kHidden = false;

// Rights positions in the operator's rights text.
constexpr int kRightScanEntry = 2;
// Shared by the network pair and the disk pair, so one position in the rights text decides both
// ways of submitting.
constexpr int kRightSubmission = 3;
// Needed by a single row, dxBarButton10. Rows that name no right keep the default of -1 and ask
// for none.
constexpr int kRightDataOutput = 4;

// Rows are filled by position, so setting a late field means spelling out all those before it:
// btnKeyi repeats true, true and an empty shortcut just to reach its right, and btnAutoBkup gives
// all nine values to start checked. A name must occur only once, because FindMenuItem returns the
// first match while DesignMenuStates lets a later row overwrite an earlier one. The layouts and
// the state rules refer to items by these strings, which the compiler can't check, so a renamed
// item has to be changed in all of them.
const std::vector<MenuItemDef> kItems = {
    // sub-menus
    {"dxBarSubItem1", "认证处理(&A)", K::SubMenu},
    {"mSubAutoRenz", "实时认证处理(&1)", K::SubMenu},
    {"mSubScanKeyi", "批量认证处理(&2)", K::SubMenu, kHidden},
    {"dxBarSubItem6", "固定资产发票认证", K::SubMenu, kHidden},
    {"dxBarSubItem2", "运输统一发票认证", K::SubMenu, kHidden},
    {"dxbrsbtmHyZzs", "运输增值税发票认证", K::SubMenu, kHidden},
    {"dxbrsbtmJdc", "机动车实时认证处理", K::SubMenu},
    {"dxbrsbtmYsfpBatchRz", "机动车批量认证处理", K::SubMenu, kHidden},
    {"dxBarSubItem8", "结果打印", K::SubMenu},
    {"mSubNetwork", "(&B)网络连接", K::SubMenu},
    {"dxBarSubItem3", "查询统计(&C)", K::SubMenu},
    {"dxBarSubItem7", "本地数据查询统计", K::SubMenu},
    {"mRmoQuery", "服务器数据远程查询(&3)", K::SubMenu},
    {"dxBarSubItem4", "设置维护(&D)", K::SubMenu},
    {"dxBarSubItem5", "系统帮助(&G)", K::SubMenu},
    {"dxBarSubItem11", "校验", K::SubMenu, true, true, "", -1, "待认证数据校验"},

    // VAT invoice processing
    {"btnScanRenz", "自动扫描认证", K::Button, true, true, "F2", kRightScanEntry},
    {"btnKeyiRenz", "手工录入认证", K::Button, true, true, "", kRightScanEntry},
    {"dxBarButton3", "未通过发票数据校正", K::Button, true, true, "", kRightScanEntry},
    {"btnScanReco", "自动扫描录入(&1)", K::Button, true, true, "F3", kRightScanEntry},
    {"btnKeyi", "手工键盘录入(&2)", K::Button, true, true, "", kRightScanEntry},
    {"btnNetUpload", "网络加密传输(&4)", K::Button, true, true, "", kRightSubmission},
    {"btnNetRecv", "网络认证结果接收(&5)", K::Button, true, true, "", kRightSubmission},
    {"btnFloppyExpo", "软盘文件传输(&4)", K::Button, true, true, "", kRightSubmission},
    {"btnFloppyRecv", "接收认证结果软盘(&5)", K::Button, true, true, "", kRightSubmission},
    {"btnScanGo", "增专发票自动扫描认证"},
    {"btnKeyiGo", "手工录入或录入认证", K::Button, kHidden},
    {"btnCheckfp", "录入数据检验(&3)", K::Button, true, true, "", kRightScanEntry},
    {"dxBarButton4", "增值税通过发票金额税额修正", K::Button, true, true, "", kRightScanEntry},
    {"DelButton", "认证通过发票删除", K::Button, kHidden},
    {"dxBarButton11", "增值税发票本地查询"},
    {"dxBarButton30", "增值税发票远程查询"},
    {"dxBarButton33", "增值税发票结果清单打印"},
    {"dxBarButton10", "申报进项数据导出(&5)", K::Button, true, true, "", kRightDataOutput},
    {"dxBarButton6", "错误文件查询", K::Button, kHidden},
    {"dxBarButton12", "认证结果统计(&2)", K::Button, kHidden},
    {"dxBarButton31", "向税局提交原件发票查询", K::Button, kHidden},
    {"dxBarButton32", "认证结果统计表远程查询", K::Button, kHidden},
    {"dxBarButton34", "打印页面设置(&4)", K::Button, kHidden},

    // fixed-asset invoices
    {"dxBarButton8", "自动扫描认证"},
    {"dxBarButton9", "手工录入认证"},

    // transport and motor-vehicle invoices
    {"YSScanBtn", "扫描识别"},
    {"YSMBtn", "手工录入"},
    {"YSWTGBtn", "未通过发票修正"},
    {"dxbrbtnHySmsb", "扫描识别"},
    {"dxbrbtnHySglr", "手工录入"},
    {"dxbrbtnHyWtgfpxz", "未通过发票修正"},
    {"dxbrbtnScan", "自动扫描认证"},
    {"dxbrbtnSglr", "手工录入认证"},
    {"dxbrbtnWtgxz", "未通过发票数据校正"},
    {"dxbrbtnPLSglr", "手工键盘录入"},
    {"dxbrbtnYsfpBatchRzUp", "批量上传"},
    {"dxbrbtnYsfpBatchRzDown", "批量下载"},
    {"dxBarBtnJdcLyjy", "机动车发票录入数据检验"},
    {"YSCXBtn", "运输发票本地查询", K::Button, kHidden},
    {"YSYCBtn", "运输发票远程查询", K::Button, kHidden},
    {"dxbrbtnJdcbdcx", "机动车发票本地查询"},
    {"dxbrbtnJdcyccx", "机动车发票远程查询"},
    {"dxBarBtnHyZzsXz", "货运通过发票金额税额修正", K::Button, kHidden},
    {"dxBarBtnJdcTgXz", "机动车通过发票金额税额修正"},
    {"YSDYBtn", "机动车发票结果清单打印"},

    // network connection (no bar shows these)
    {"btnDialup", "网络连接登录(&1)", K::Button, true, true, "F4"},
    {"btnDisconnect", "断开网络连接(&2)"},
    {"btnChangePwd", "修改服务器登录密码(&3)"},

    // settings, maintenance and help
    {"btnQySetup", "企业基本信息设置(&1)"},
    {"dxBarButton15", "网络传输参数设置(&3)", K::Button, true, true, "F9"},
    {"dxBarButton1", "认证参数设置(&4)", K::Button, kHidden},
    {"dxBarButton14", "代理企业信息设置(&2)"},
    {"dxBarButton2", "CA证书管理(&11)", K::Button, kHidden},
    {"mCustomerInfo", "销货方客户信息维护(&6)", K::Button, kHidden},
    {"dxBarButton27", "用户操作日志查询(&4)"},
    {"btnSeleScanner", "选择扫描仪(&7)"},
    {"btnSetScanner", "设置扫描仪参数(&8)", K::Button, true, true, "F10"},
    {"dxBarButton24", "数据库维护(&9)"},
    {"btnAutoBkup", "退出时自动备份(&10)", K::CheckButton, true, true, "", -1, "", true},
    {"dxBarButton29", "读入加密私钥文件(&5)", K::Button, true, false},
    {"dxBarButton7", "网络检测"},
    {"dxBarButton13", "切换用户"},
    {"dxBarButton5", "退出本系统(&6)"},
    {"dxBarButton20", "系统帮助信息(&1)", K::Button, true, true, "F1"},
    {"btnSjgzGo", "税局公告信息(&2)", K::Button, kHidden},
    {"dxBarButton21", "关于本软件(&4)..."},

    // toolbar captions
    {"dxBarButton17", "增专：", K::Label},
    {"dxBarButton16", "机动车：", K::Label},
};

// The order of the rows carries the nesting, so a moved sub-menu must take its deeper rows along.
// For example, btnScanRenz at level 2 belongs to mSubAutoRenz at level 1, which belongs to
// dxBarSubItem1 at level 0. An item may be linked more than once: dxBarButton3 stands under both
// mSubAutoRenz and mSubScanKeyi, and since states are kept by item name, both links share one
// state. A caption given here replaces the item's own for that link alone, as with dxBarButton2.
const std::vector<MenuLinkDef> kMainMenu = {
    {0, "dxBarSubItem1"},
    {1, "mSubAutoRenz"},
    {2, "btnScanRenz"}, {2, "btnKeyiRenz"}, {2, "-"}, {2, "dxBarButton3"},
    {1, "mSubScanKeyi"},
    {2, "btnScanReco"}, {2, "btnKeyi"}, {2, "-"}, {2, "btnNetUpload"}, {2, "btnNetRecv"}, {2, "-"},
    {2, "btnFloppyExpo"}, {2, "btnFloppyRecv"}, {2, "-"}, {2, "dxBarButton3"},
    {1, "-"},
    {1, "dxBarSubItem6"},
    {2, "dxBarButton8"}, {2, "dxBarButton9"},
    {1, "-"},
    {1, "dxBarSubItem2"},
    {2, "YSScanBtn"}, {2, "YSMBtn"}, {2, "-"}, {2, "YSWTGBtn"},
    {1, "dxbrsbtmHyZzs"},
    {2, "dxbrbtnHySmsb"}, {2, "dxbrbtnHySglr"}, {2, "-"}, {2, "dxbrbtnHyWtgfpxz"},
    {1, "dxbrsbtmJdc"},
    {2, "dxbrbtnScan"}, {2, "dxbrbtnSglr"}, {2, "-"}, {2, "dxbrbtnWtgxz"},
    {1, "dxbrsbtmYsfpBatchRz"},
    {2, "dxbrbtnScan"}, {2, "dxbrbtnPLSglr"}, {2, "dxbrbtnYsfpBatchRzUp"}, {2, "dxbrbtnYsfpBatchRzDown"},
    {2, "dxbrbtnWtgxz"},
    {1, "-"},
    {1, "dxBarButton4"}, {1, "dxBarBtnHyZzsXz"}, {1, "dxBarBtnJdcTgXz"}, {1, "DelButton"},
    {1, "-"},
    {1, "dxBarButton34"},
    {1, "-"},
    {1, "dxBarSubItem8"},
    {2, "dxBarButton33"}, {2, "YSDYBtn"},
    {1, "-"},
    {1, "dxBarButton5"},
    // Its link in the menu bar is hidden, so the sub-menu never shows.
    {0, "mSubNetwork", nullptr, true},
    {1, "btnDialup"}, {1, "btnDisconnect"}, {1, "-"}, {1, "btnChangePwd"},
    {0, "dxBarSubItem3"},
    {1, "dxBarSubItem7"},
    {2, "dxBarButton11"}, {2, "YSCXBtn"}, {2, "dxbrbtnJdcbdcx"},
    {1, "dxBarButton12"},
    {1, "mRmoQuery"},
    {2, "dxBarButton30"}, {2, "YSYCBtn"}, {2, "dxbrbtnJdcyccx"}, {2, "dxBarButton31"}, {2, "-"},
    {2, "dxBarButton32"},
    {1, "-"},
    {1, "dxBarButton27"}, {1, "dxBarButton10"},
    {0, "dxBarSubItem4"},
    {1, "dxBarButton13"}, {1, "btnQySetup"}, {1, "dxBarButton14"}, {1, "dxBarButton15"}, {1, "dxBarButton1"},
    {1, "dxBarButton2", "企业密码设置(&11)"}, {1, "dxBarButton6", "错误文件查询(&12)"}, {1, "dxBarButton29"},
    {1, "-"},
    {1, "mCustomerInfo"},
    {1, "-"},
    {1, "btnSeleScanner"}, {1, "btnSetScanner"},
    {1, "-"},
    {1, "dxBarButton24"}, {1, "btnAutoBkup"},
    {0, "dxBarSubItem5"},
    {1, "dxBarButton20"},
    {1, "-"},
    {1, "btnSjgzGo"},
    {1, "-"},
    {1, "dxBarButton21"},
};

// Here groups are divided by beginGroup instead of "-" rows, and the flag comes last, so a row
// that sets it must also fill in the caption and hidden values. The levels work as in the menu:
// dxBarSubItem11 is the one entry with children, the two level 1 rows after it. The short captions
// suit the two labels, dxBarButton17 and dxBarButton16, which name the invoice type for the
// buttons that follow; that is why the same words appear twice.
const std::vector<MenuLinkDef> kToolBar = {
    {0, "dxBarButton17"},
    {0, "btnScanGo", "扫描"},
    {0, "dxBarButton3", "校正"},
    {0, "dxBarButton30", "查询"},
    {0, "dxBarButton33", "打印"},
    {0, "dxBarButton16", nullptr, false, true},
    {0, "dxbrbtnScan", "扫描"},
    {0, "dxbrbtnWtgxz", "校正"},
    {0, "dxbrbtnJdcyccx", "查询"},
    {0, "YSDYBtn", "打印"},
    {0, "btnKeyiGo", "录入"},
    {0, "btnDialup", "登录", true, true},
    {0, "dxBarButton7", "网络检测"},
    {0, "btnNetUpload", "传输"},
    {0, "btnNetRecv", "接收"},
    {0, "dxBarButton10", "导出"},
    {0, "dxBarSubItem11", nullptr, false, true},
    {1, "btnCheckfp", "增值税录入数据校验"},
    {1, "dxBarBtnJdcLyjy", "机动车录入数据校验"},
    {0, "btnFloppyExpo", "传出"},
    {0, "btnFloppyRecv", "读入"},
    {0, "dxBarButton12", nullptr, false, true},
    {0, "dxBarButton14"},
    {0, "dxBarButton13"},
    {0, "btnSetScanner"},
    {0, "dxBarButton20"},
    {0, "dxBarButton5", "退出"},
};

}  // namespace

// The tables are vectors built during static initialisation, so another source file's static
// initialiser must not call this or the other accessors: the order between files is not fixed.
const std::vector<MenuItemDef>& MenuItemTable() { return kItems; }

// Compares the text, not the pointers, in a linear search from the top. The result points into the
// constant table and stays valid while the program runs; the caller doesn't own it.
const MenuItemDef* FindMenuItem(std::string_view name) {
    for (const MenuItemDef& item : kItems)
        if (name == item.name) return &item;
    // Callers that walk a layout get null for each "-" row, and the start-page labels aren't in
    // the table either, so the result has to be tested before use.
    return nullptr;
}

// Hands out the flat rows; whoever builds the bar has to turn the levels into a tree.
const std::vector<MenuLinkDef>& MainMenuLayout() { return kMainMenu; }
const std::vector<MenuLinkDef>& MainToolBarLayout() { return kToolBar; }

}  // namespace velto
