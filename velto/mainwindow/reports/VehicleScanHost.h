// The outside transport scanning program as a child of this program: told the enterprise folder and
// the invoice kind through the registry, started with an argument list (no shell), waited for with a
// time-out, and ended with the main window. Only the child this program started is ever ended.
#pragma once

#include <QObject>
#include <QProcess>
#include <string>

class QWidget;

namespace velto {

class VehicleScanHost : public QObject {
    Q_OBJECT
public:
    explicit VehicleScanHost(std::string programFolder, QObject* parent = nullptr);
    ~VehicleScanHost() override;

    // The command for one invoice kind (0 transport, 1 freight VAT, 2 motor vehicle). Returns true
    // when the program runs. Without a scanner, or when the program is missing or does not start
    // within the time-out, the operator is told and nothing runs.
    bool Run(QWidget* owner, int kind);
    // Ends the program this host started, if it still runs (asked first, then forced).
    void EndChild();

    bool ChildRunning() const;
    qint64 ChildPid() const;
    void SetStartTimeout(int milliseconds) { startTimeoutMs_ = milliseconds; }

private:
    std::string programFolder_;
    QProcess* child_ = nullptr;
    int startTimeoutMs_ = 10000;
};

}  // namespace velto
