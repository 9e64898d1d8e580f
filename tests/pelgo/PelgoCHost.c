/* A host program written in plain C that loads libPelgo.so with dlopen, finds every function and value
 * by its name, and calls each function the way an outside host does. Arguments: the library and an
 * empty work folder. Prints one line per failed check and ends with 1 when there was one; the
 * workbook it writes (work/out.xlsx) is read back by the test that runs it. */
#include <dlfcn.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

/* Drives the library through one long sequence of calls, with the failed checks counted here. Find
   resolves the names first, and main gives up before the first call if one is missing. The notice
   handler and appPath are set next, because the later steps work inside the work folder. The steps
   build on each other: the login leaves a database, the exports use its path, the import reads the
   exported workbook, and the deletion comes last. */
static int failures = 0;
static void *library = NULL;

/* A failed check is printed with its source text and counted, and the run goes on, so one run can
   report several failures. The do-while makes the macro a single statement that takes a semicolon. */
#define CHECK(condition)                                                      \
    do {                                                                      \
        if (!(condition)) {                                                   \
            printf("FAIL line %d: %s\n", __LINE__, #condition);                \
            ++failures;                                                       \
        }                                                                     \
    } while (0)

/* A null address counts as a failure here, so callers may drop the result when they just want to
   know that the name exists. */
static void *Find(const char *name) {
    void *found = dlsym(library, name);
    if (found == NULL) {
        printf("FAIL missing: %s\n", name);
        ++failures;
    }
    return found;
}

static bool Exists(const char *path) {
    struct stat st;
    return stat(path, &st) == 0;
}

/* Handed to the library through PelgoSetNoticeHandler. It returns 1 whatever the kind, so no
   notice waits for a person. */
static int32_t Answer(const char *text, const char *caption, int32_t kind) {
    (void)text;
    (void)caption;
    return kind == 2 ? 1 : 1; /* questions: OK */
}

/* dlsym yields a bare address, so the compiler cannot compare these types with the library's
   functions. A signature changed on one side must be changed here by hand, or the call passes its
   arguments wrongly. */
typedef int32_t (*PelgoFn)(const char *, char *, int32_t);
typedef int32_t (*PostFn)(const char *, const char *);
typedef int32_t (*NbPostFn)(const char *, const char *, const char *, char *, int32_t);
typedef void (*SetHandlerFn)(int32_t (*)(const char *, const char *, int32_t));
typedef int32_t (*EncodeFn)(const unsigned char *, char *, int32_t);
typedef int32_t (*DecodeFn)(const char *, unsigned char *, int32_t);
typedef int32_t (*TextOutFn)(const char *, char *, int32_t);
typedef int32_t (*SplitFn)(const char *, const char *, char *, int32_t);
typedef int32_t (*OneTextFn)(const char *);
typedef int32_t (*SixTextFn)(const char *, const char *, const char *, const char *, const char *, const char *);
typedef int32_t (*RowsFn)(const char *, const char *, const char *);
typedef int32_t (*LinesFn)(const char *, char *, int32_t);
typedef int32_t (*LogFn)(const char *, const char *, const char *);
typedef int32_t (*RequestFn)(const char *, const char *, char *, int32_t);
typedef void (*WholeFileFn)(const char *, int32_t *, char *, int32_t);

/* Every value a host may use, by name. */
static const char *const kValues[] = {
    "bJCDY",    "appPath",  "ShDbPath", "resPath",   "DbPath",   "F_Nsrsbh",  "F_Qymc",      "F_Zskl",
    "F_Sfxh",   "F_SfUrl",  "F_SFBYUrl", "DbZsmm",   "DbSkssq",  "DbQrjzr",   "DbKprqq",     "DbKprqz",
    "DbNsrmc",  "DbMr",     "F_Skssq",  "F_Fwqsj",   "F_Mrbz",   "F_Xgbz",    "MrNsrsbh",    "DelNsrsbh",
    "F_ProxyYN", "F_ProxyServer", "F_ProxyPort", "F_ProxyUserName", "F_ProxyPassword", "qry", "con", "szSKSSQ",
};

/* A macro rather than a variable, so that it can be joined to neighbouring string literals in the
   paths and in the message below. */
#define NUMBER "91110108MA01DEMO8X"
/* Two invoices as a host's query gives them (GBK: 北京 is B1B1 BEA9). */
#define ROWS_SQL                                                                                            \
    "SELECT -1 AS QuarnBZ, '110022413011' AS FPDM, '00000001' AS FPHM, '2024-03-05' AS KPRQ,"              \
    " '\xb1\xb1\xbe\xa9' AS XF_MC, '91110105MA00AAAA1X' AS XFSBH, 100.5 AS JE, 13.07 AS SE, '00' AS FPZT,"    \
    " '2024-03-20 10:00:00' AS QRSJ, '' AS RZSJ"                                                          \
    " UNION ALL SELECT 0, '110022413011', '00000002', '2024-03-06', 'O''Neil', '', 200, 26, '00', '', ''"

/* Ends with 2 on a wrong argument count, 1 on a failed load or check, and 0 when all passed. */
int main(int argc, char **argv) {
    if (argc != 3) return 2;
    const char *work = argv[2];
    /* RTLD_NOW resolves the library's undefined functions at once, so a missing dependency fails
       here and not in a later call. RTLD_LOCAL keeps its names out of the global scope, which
       leaves the handle as the way to reach them. */
    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        printf("FAIL dlopen: %s\n", dlerror());
        return 1;
    }
    for (size_t i = 0; i < sizeof kValues / sizeof kValues[0]; ++i) Find(kValues[i]);
    /* The database key is the installation's, never a value of the library. */
    CHECK(dlsym(library, "ZEDE_PWD") == NULL && dlsym(library, "NSR_PWD") == NULL);

    char out[4096];
    char path[1024];

    PelgoFn pelgo = (PelgoFn)Find("Pelgo");
    PostFn postfile = (PostFn)Find("postfile");
    NbPostFn nbPostfile = (NbPostFn)Find("NBpostfile");
    SetHandlerFn setHandler = (SetHandlerFn)Find("PelgoSetNoticeHandler");
    EncodeFn base64Encode = (EncodeFn)Find("Base64Encode");
    DecodeFn base64Decode = (DecodeFn)Find("Base64Decode");
    TextOutFn base64EncodeStr = (TextOutFn)Find("Base64EncodeStr");
    TextOutFn base64DecodeStr = (TextOutFn)Find("Base64DecodeStr");
    TextOutFn getRQ = (TextOutFn)Find("GetRQ");
    SplitFn split = (SplitFn)Find("SplitStringByStr");
    TextOutFn checkStr = (TextOutFn)Find("CheckStr");
    OneTextFn xgsf = (OneTextFn)Find("XGSF");
    OneTextFn getSFUrl = (OneTextFn)Find("GetSFUrl");
    OneTextFn delNsrsbhData = (OneTextFn)Find("DelNsrsbhData");
    OneTextFn getCallParams = (OneTextFn)Find("GetCallParams");
    SixTextFn zhuCe = (SixTextFn)Find("ShuiHaoZhuCe");
    SixTextFn dengLu = (SixTextFn)Find("ShuiHaoDengLu");
    OneTextFn shouGong = (OneTextFn)Find("ShouGongGouXuan");
    RowsFn dcToXls = (RowsFn)Find("DCToXls");
    RowsFn mxdcToXls = (RowsFn)Find("MXDCToXls");
    RowsFn dcToXml = (RowsFn)Find("DCToXml");
    LinesFn drFromXls = (LinesFn)Find("DRFromXls");
    LogFn writeDllLog = (LogFn)Find("WriteDllLog");
    RequestFn postRequest = (RequestFn)Find("postRequest");
    WholeFileFn getJishuBaoWen = (WholeFileFn)Find("getJishuBaoWen");
    OneTextFn findProcess = (OneTextFn)Find("FindProcess");
    TextOutFn readFile = (TextOutFn)Find("readFile");
    TextOutFn getNSR = (TextOutFn)Find("getNSRfromJSBW");
    /* These two are variables, not functions: dlsym gives the address of the character array
       itself, so the host reads and writes the library's own memory. */
    char *appPath = (char *)Find("appPath");
    char *fSfxh = (char *)Find("F_Sfxh");
    /* Going on would call through a null pointer. */
    if (failures) return 1;

    setHandler(Answer);
    /* Writes straight into the library's array, which must have room for the 1024 bytes allowed
       here. */
    snprintf(appPath, 1024, "%s/", work);

    /* The plain exports. */
    CHECK(pelgo("1rO2+A==", out, sizeof out) == 1 && strcmp(out, "\xd6\xb3\xb6\xf8") == 0);
    /* Nothing is expected to listen on port 1, so the connection fails and the result is 0. */
    CHECK(postfile("http://127.0.0.1:1/", "{}") == 0);
    CHECK(nbPostfile("/nonexistent/tech.xml", "/nonexistent/data.txt", "/nonexistent/out.xml", out, sizeof out) != 0);

    /* Texts. */
    unsigned char bytes[16];
    /* The 3 is the input's length, not the room in out. The result is the number of characters
       written, and strncmp compares just those four without relying on a terminator. */
    CHECK(base64Encode((const unsigned char *)"abc", out, 3) == 4 && strncmp(out, "YWJj", 4) == 0);
    CHECK(base64Decode("YWJj", bytes, 4) == 3 && memcmp(bytes, "abc", 3) == 0);
    CHECK(base64EncodeStr("\xd6\xb3", out, sizeof out) == 1 && strcmp(out, "1rM=") == 0);
    CHECK(base64DecodeStr("1rM=", out, sizeof out) == 1 && strcmp(out, "\xd6\xb3") == 0);
    CHECK(base64DecodeStr("1rO2+A==", out, 3) == 0); /* does not fit */
    /* The literal is split after \xea and \xc2 because a hex escape takes in all hex digits that
       follow: "\xea03" would be read as one oversized escape. */
    CHECK(getRQ("2024-03-05", out, sizeof out) == 1 && strcmp(out, "2024\xc4\xea" "03\xd4\xc2" "05\xc8\xd5") == 0);
    CHECK(getRQ("no date", out, sizeof out) == 0);
    /* The pieces lie one after another, each with its own zero byte: a at 0, b at 2, c at 4. The
       zero at 6 is the extra one that ends the list. */
    CHECK(split("a</>b</>c", "</>", out, sizeof out) == 3 && strcmp(out, "a") == 0 && strcmp(out + 2, "b") == 0 &&
          strcmp(out + 4, "c") == 0 && out[6] == '\0');
    CHECK(checkStr("O'Neil", out, sizeof out) == 1 && strcmp(out, "O''Neil") == 0);

    /* Settings and the workspace. */
    CHECK(xgsf("11") == 1);
    snprintf(path, sizeof path, "%s/config.ini", work);
    CHECK(Exists(path));
    CHECK(getSFUrl("11") == 0); /* no province table in the folder */
    CHECK(getCallParams("not a parameter") == 0);
    CHECK(zhuCe(NUMBER, "x", "0", "pw", "1", "12") == 0);
    CHECK(dengLu("11", NUMBER, "x", "pw", "1", "0") == 0);
    /* This .mdb path, in a folder named after the number, stays in path for the export calls
       below. */
    snprintf(path, sizeof path, "%s/" NUMBER "/" NUMBER ".mdb", work);
    CHECK(Exists(path));
    CHECK(strcmp(fSfxh, "") == 0);
    CHECK(shouGong(path) == 1);

    /* The exports of the host's rows, the workbook read back. */
    char workbook[1024], xml[1024];
    snprintf(workbook, sizeof workbook, "%s/out.xlsx", work);
    snprintf(xml, sizeof xml, "%s/out.xml", work);
    CHECK(dcToXls(workbook, path, ROWS_SQL) == 0);
    /* The result is the number of invoices read, without the heading row. Their texts lie in out
       separated by zero bytes, so the second starts one past the end of the first. */
    CHECK(drFromXls(workbook, out, sizeof out) == 2);
    CHECK(strstr(out, "00000001") != NULL);
    CHECK(strstr(out + strlen(out) + 1, "00000002") != NULL);
    snprintf(path, sizeof path, "%s/" NUMBER "/" NUMBER ".mdb", work);
    char details[1024];
    snprintf(details, sizeof details, "%s/details.xlsx", work);
    CHECK(mxdcToXls(details, path, ROWS_SQL) == 0 && Exists(details));
    /* Success is 1 here, while the two workbook exports above return 0 for it. */
    CHECK(dcToXml(xml, path, ROWS_SQL) == 1 && Exists(xml));
    /* A file that cannot be written: the low byte of -2. */
    CHECK(dcToXls("/nonexistent/folder/out.xlsx", path, ROWS_SQL) == 254);
    /* A query that fails gives the same result as an unwritable file: -2 is 0xFFFFFFFE in 32 bits,
       and its low byte 0xFE is 254. */
    CHECK(dcToXls(workbook, path, "SELECT no_such_column") == 254);

    /* Files and logs. */
    char tech[1024];
    snprintf(tech, sizeof tech, "%s/tech.xml", work);
    static const char message[] = "<msg><identity><nsrsbh>" NUMBER "</nsrsbh></identity></msg>";
    FILE *file = fopen(tech, "wb");
    fputs(message, file);
    /* Closing flushes the buffered text; before that the library could find the file empty. */
    fclose(file);
    int32_t length = 0;
    getJishuBaoWen(tech, &length, out, sizeof out);
    CHECK(length == (int32_t)strlen(message) && strcmp(out, message) == 0);
    CHECK(readFile(tech, out, sizeof out) == 1 && strcmp(out, message) == 0);
    CHECK(getNSR(tech, out, sizeof out) == 1 && strcmp(out, NUMBER) == 0);
    CHECK(writeDllLog("line", "tag", work) == 1);
    CHECK(postRequest("http://127.0.0.1:1/", "{}", out, sizeof out) == 0);
    CHECK(findProcess("no-such-program-running") == 0);

    /* Kept for the end because it removes the number's whole folder, including the database the
       exports were given. */
    CHECK(delNsrsbhData(NUMBER) == 1);
    snprintf(path, sizeof path, "%s/" NUMBER, work);
    CHECK(!Exists(path));

    dlclose(library);
    return failures ? 1 : 0;
}
