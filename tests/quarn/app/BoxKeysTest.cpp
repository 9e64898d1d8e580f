// Quarn's boxes answer Enter as a clerk expects, through the windows the program wires to its main
// window (Qt offscreen, real modal windows, the key sent to the focused widget): a notice closes, a
// question takes its first answer, and a question whose first answer overwrites something takes the
// safe one. The export of the result list over an existing file is pressed through with Enter and
// leaves the file as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "quarn/print/TfrmJgdy.h"
#include "quarn/service/ServiceHooks.h"
#include "quarn/ui/QuarnNotices.h"
#include "quarn/window/TfrmMain.h"
#include "quarn/window/TfrmTkts.h"
#include "tests/platform/ui/QtTestApp.h"
#include "tests/quarn/app/WiredMainWindow.h"
#include "tests/quarn/service/ServiceFixture.h"
#include "tests/support/Oracle.h"

namespace quarntest {
namespace {

using namespace quarn;

// Presses Enter, as the clerk does, in the next modal window once it is up; the flag tells whether one
// came up.
void PressEnterWhenModal(const std::shared_ptr<bool>& pressed, int tries) {
    QTimer::singleShot(5, [pressed, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            if (tries > 0) PressEnterWhenModal(pressed, tries - 1);
            return;
        }
        *pressed = true;
        QWidget* focused = modal->focusWidget();
        QTest::keyClick(focused != nullptr ? focused : modal, Qt::Key_Return);
        // A box that did not take the key would hold the test: it is closed, and the case fails.
        QTimer::singleShot(500, modal, [modal] {
            if (modal->isVisible()) static_cast<QDialog*>(modal)->done(-1);
        });
    });
}

std::shared_ptr<bool> EnterWhenModal() {
    auto pressed = std::make_shared<bool>(false);
    PressEnterWhenModal(pressed, 2000);
    return pressed;
}

class BoxKeys : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        window = OpenWiredMainWindow();
    }
    void TearDown() override {
        window.reset();
        ServiceTest::TearDown();
    }
    std::unique_ptr<TfrmMain> window;
};

TEST_F(BoxKeys, EnterAnswersEachBoxWithItsDefault) {
    struct Case {
        const char* name;
        std::function<bool()> show;  // shows the box; its answer (true for OK or the first button)
        bool answer;
    } cases[] = {
        {"a notice", [] { return ShowMyMsgbox(QStringLiteral("导出成功")); }, true},
        {"a two-line notice", [] { return ShowMyMsgbox(QStringLiteral("数据下载完成"), QStringLiteral("本次同步发票2张")); },
         true},
        {"the selection's save summary", [] { return NoticePage("gxbc1", {"2", "200.00", "26.00", "0", "0.00", "0.00"}); },
         true},
        {"the month's confirmation", [] { return NoticePage("qryz", {"2", "200.00", "26.00", "2", "200.00", "26.00"}); },
         true},
        {"a failed login: retry", [] { return Ask("登录失败", "尚未连接设备，退出请点击【取消】,\n等待插入设备点击【重试】后登录。", "重试", "取消"); },
         true},
        {"an unsaved selection: save it",
         [this] {
             return AskQuestion(window.get(), "未勾选保存",
                                "存在未提交【勾选保存】的发票，\n立即提交请选【是】，放弃勾选操作请选【否】。", "是", "否");
         },
         true},
        {"overwriting a file: no", [] { return Ask("文件已存在，是否覆盖？", "", "是", "否", true); }, false},
        {"receiving an invoice again: no",
         [this] { return AskQuestion(window.get(), "是否重新收票", "发票已收票，是否确认重新收票？", "确认", "取消", true); },
         false},
    };
    for (const Case& c : cases) {
        auto pressed = EnterWhenModal();
        const bool answer = c.show();
        EXPECT_TRUE(*pressed) << c.name;
        EXPECT_EQ(answer, c.answer) << c.name;
    }
}

TEST_F(BoxKeys, EnterDoesNotOverwriteAnExportedList) {
    F_Skssq = "202403";
    Db()->Execute("INSERT INTO dzdz_fpxxb (FPDM, FPHM, KPRQ, XF_MC, JE, SE, FPZT, DKGXBZ, QuarnBZ, RZZT, SKSSQ, QRSJ, SCBZ)"
                  " VALUES ('1100224130', '10000001', '2024-02-01', '销方', 1000.5, 130.07, '00', 0, -1, '01', '202403',"
                  " '2024-03-05 09:00:00', '1')");
    testsupport::TempDir dir;
    const std::string file = dir.Write("list.xml", "old");
    TfrmJgdy form;
    form.saveDialog = [&](const std::string&) { return file; };
    auto pressed = EnterWhenModal();
    form.OnExport();
    EXPECT_TRUE(*pressed);
    EXPECT_EQ(testsupport::ReadFileBytes(file), "old");
}

}  // namespace
}  // namespace quarntest
