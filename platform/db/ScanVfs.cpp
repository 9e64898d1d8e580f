// A thin layer over the engine's default file layer: every call goes to it, except that the main
// database file's pages are copied out of the default layer's own memory map of the file (its fetch
// call; the engine does not map an encrypted file itself) and counted. The map is the default
// layer's, on its descriptor, so no descriptor of ours ever closes the file under the process's locks.
#include "platform/db/ScanVfs.h"

#include <sqlite3.h>

#include <cstring>
#include <limits>

namespace platform::db {

namespace {

struct ScanFile {
    sqlite3_file base;                       // this layer's methods
    sqlite3_file* real;                      // the default layer's file, right after this record
    std::atomic<std::int64_t>* bytesRead;    // counted into when set
    bool mainFile;                           // the database file itself (not a journal)
};

sqlite3_vfs* DefaultVfs() {
    static sqlite3_vfs* const vfs = sqlite3_vfs_find(nullptr);
    return vfs;
}

ScanFile* Scan(sqlite3_file* file) { return reinterpret_cast<ScanFile*>(file); }
sqlite3_file* Real(sqlite3_file* file) { return Scan(file)->real; }
const sqlite3_io_methods& RealMethods(sqlite3_file* file) { return *Real(file)->pMethods; }
bool Maps(sqlite3_file* file) { return Scan(file)->mainFile && RealMethods(file).iVersion >= 3; }

int ScanRead(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
    sqlite3_file* real = Real(file);
    int rc = SQLITE_IOERR_READ;
    void* page = nullptr;
    // Past the mapped part (a file grown since it was mapped) the page is read as usual.
    if (Maps(file) && real->pMethods->xFetch(real, offset, amount, &page) == SQLITE_OK && page != nullptr) {
        std::memcpy(data, page, static_cast<std::size_t>(amount));
        real->pMethods->xUnfetch(real, offset, page);
        rc = SQLITE_OK;
    } else {
        rc = real->pMethods->xRead(real, data, amount, offset);
    }
    if (rc == SQLITE_OK && Scan(file)->bytesRead != nullptr)
        Scan(file)->bytesRead->fetch_add(amount, std::memory_order_relaxed);
    return rc;
}

int ScanUnlock(sqlite3_file* file, int level) {
    // The map lives only while a lock keeps the file from shrinking under it.
    if (level == SQLITE_LOCK_NONE && Maps(file)) RealMethods(file).xUnfetch(Real(file), 0, nullptr);
    return RealMethods(file).xUnlock(Real(file), level);
}

int ScanFileControl(sqlite3_file* file, int op, void* arg) {
    // The engine sets the map's size from its own setting (none for an encrypted file): this layer
    // keeps the size it chose.
    if (op == SQLITE_FCNTL_MMAP_SIZE && Maps(file)) return SQLITE_OK;
    return RealMethods(file).xFileControl(Real(file), op, arg);
}

const sqlite3_io_methods kScanMethods = {
    3,
    [](sqlite3_file* f) {
        const int rc = RealMethods(f).xClose(Real(f));
        f->pMethods = nullptr;
        return rc;
    },
    ScanRead,
    [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) { return RealMethods(f).xWrite(Real(f), data, amount, offset); },
    [](sqlite3_file* f, sqlite3_int64 size) { return RealMethods(f).xTruncate(Real(f), size); },
    [](sqlite3_file* f, int flags) { return RealMethods(f).xSync(Real(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* size) { return RealMethods(f).xFileSize(Real(f), size); },
    [](sqlite3_file* f, int level) { return RealMethods(f).xLock(Real(f), level); },
    ScanUnlock,
    [](sqlite3_file* f, int* out) { return RealMethods(f).xCheckReservedLock(Real(f), out); },
    ScanFileControl,
    [](sqlite3_file* f) { return RealMethods(f).xSectorSize(Real(f)); },
    [](sqlite3_file* f) { return RealMethods(f).xDeviceCharacteristics(Real(f)); },
    [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        return RealMethods(f).iVersion >= 2 ? RealMethods(f).xShmMap(Real(f), region, size, extend, out) : SQLITE_IOERR;
    },
    [](sqlite3_file* f, int offset, int n, int flags) {
        return RealMethods(f).iVersion >= 2 ? RealMethods(f).xShmLock(Real(f), offset, n, flags) : SQLITE_IOERR;
    },
    [](sqlite3_file* f) {
        if (RealMethods(f).iVersion >= 2) RealMethods(f).xShmBarrier(Real(f));
    },
    [](sqlite3_file* f, int deleteFlag) {
        return RealMethods(f).iVersion >= 2 ? RealMethods(f).xShmUnmap(Real(f), deleteFlag) : SQLITE_OK;
    },
    [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
        *out = nullptr;
        return RealMethods(f).iVersion >= 3 ? RealMethods(f).xFetch(Real(f), offset, amount, out) : SQLITE_OK;
    },
    [](sqlite3_file* f, sqlite3_int64 offset, void* page) {
        return RealMethods(f).iVersion >= 3 ? RealMethods(f).xUnfetch(Real(f), offset, page) : SQLITE_OK;
    },
};

int ScanOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    ScanFile* scan = Scan(file);
    scan->base.pMethods = nullptr;
    scan->real = reinterpret_cast<sqlite3_file*>(scan + 1);
    scan->real->pMethods = nullptr;
    scan->bytesRead = nullptr;
    scan->mainFile = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int rc = DefaultVfs()->xOpen(DefaultVfs(), name, scan->real, flags, outFlags);
    // A file the default layer left with methods is closed through them, also after a failure.
    if (scan->real->pMethods != nullptr) scan->base.pMethods = &kScanMethods;
    if (rc == SQLITE_OK && Maps(file)) {
        // As far as the engine allows (it caps the map at its own limit); larger files read the rest.
        sqlite3_int64 size = std::numeric_limits<sqlite3_int64>::max();
        RealMethods(file).xFileControl(scan->real, SQLITE_FCNTL_MMAP_SIZE, &size);
    }
    return rc;
}

static_assert(sizeof(ScanFile) % alignof(sqlite3_int64) == 0, "the default layer's file follows the record aligned");

sqlite3_vfs* RegisteredScanVfs() {
    static sqlite3_vfs* const vfs = [] {
        static sqlite3_vfs scan = *DefaultVfs();
        scan.pNext = nullptr;
        scan.zName = "velto-scan";
        scan.szOsFile = static_cast<int>(sizeof(ScanFile)) + DefaultVfs()->szOsFile;
        scan.xOpen = ScanOpen;
        sqlite3_vfs_register(&scan, 0);
        return &scan;
    }();
    return vfs;
}

}  // namespace

const char* ScanVfsName() { return RegisteredScanVfs()->zName; }

bool CountScanReads(sqlite3* connection, std::atomic<std::int64_t>* bytesRead) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || file == nullptr ||
        file->pMethods != &kScanMethods)
        return false;
    Scan(file)->bytesRead = bytesRead;
    return true;
}

}  // namespace platform::db
