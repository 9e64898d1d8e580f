// Result files from the tax service (RZ00101, a document or a zip archive holding one): any file is
// loaded or refused with a message, and the rows of a loaded one are stored into a real enterprise
// database, each row counted once as stored, skipped or failed.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/fuzz/FuzzSupport.h"
#include "velto/core/SysParams.h"
#include "velto/core/Tdbm.h"
#include "velto/results/rules/ResultReceipt.h"

namespace {

constexpr char kTaxpayer[] = "91440300MA5ABCDE1X";

struct Enterprise {
    velto::Tdbm module;
    std::string folder;
    Enterprise() {
        setenv("VELTO_HOME", fuzzsupport::ScratchFolder().c_str(), 1);
        folder = fuzzsupport::ScratchFolder() + "/QY/";
        std::filesystem::create_directories(folder + "DATA");
        module.SetDatabasePassword("pw-123456");
        module.SetReporter({[](const std::string&, const std::string&, velto::MessageIcon) {}, [](const std::string&) {}});
        module.CreateDatabaseFile(folder + velto::kEnterpriseDatabaseName);
        if (!module.OpenDatabaseFile(folder)) std::abort();
        velto::SysParams& sys = velto::Sys();
        sys.AppFolder = folder;
        sys.NSRSBH = kTaxpayer;
        sys.NSRMC = "深圳市测试有限公司";
        sys.BMDM = "0101";
        sys.OperatorCode = "czy01";
    }
};

Enterprise& Fixture() {
    static Enterprise* enterprise = new Enterprise;
    return *enterprise;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 65536) return 0;
    Enterprise& e = Fixture();
    // The first byte picks the kind of file; the rest is the file.
    const bool zip = data[0] & 1;
    const std::string name = std::string("RZ00101") + kTaxpayer + "20261214102030." + (zip ? "zip" : "xml");
    const std::string path = fuzzsupport::WriteScratchFile(name, fuzzsupport::AsText(data + 1, size - 1));
    std::error_code ignored;
    std::filesystem::remove_all(e.folder + "RECV", ignored);
    velto::results::ReceiptEnvironment env{e.module, velto::Sys(),
                                           [](const std::string&, const std::string&, velto::MessageIcon) {}, nullptr};
    velto::results::LoadedResultFile loaded;
    if (velto::results::LoadResultFile(path, 2, env, loaded) != 1) return 0;
    const velto::results::ReceiptCounts counts = velto::results::ReceiveResults(loaded, env);
    if (counts.total != static_cast<int>(loaded.rows.size())) std::abort();
    if (counts.total > 0 && counts.stored + counts.skipped + counts.failed != counts.total) std::abort();
    // Every run starts from the same database.
    e.module.DAODatabase1()->Execute("DELETE FROM RZ_FPDKL_MX");
    e.module.DAODatabase1()->Execute("DELETE FROM RZ_FPDKL_MX_QD");
    return 0;
}
