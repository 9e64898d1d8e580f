/* Pelgo's shared functions and values for hosts written in any language (C linkage, found by name
 * with dlsym). Texts are zero-terminated GBK. A function that gives a text writes it into the host's
 * buffer with its size: never past it, always with a zero, a longer text cut at a character.
 *
 * The values are plain C variables of the library: a text value is a zero-terminated GBK text in a
 * buffer of PELGO_TEXT_SIZE bytes that the host may read and write between calls; every function
 * below reads them when it starts and writes back what it changed when it ends. The database key is
 * not among them: the library reads it from the installation's key file. Calls of these functions
 * are serialised by the library (they share the values). */
#ifndef PELGO_HOST_API_H
#define PELGO_HOST_API_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PELGO_TEXT_SIZE 1024

extern bool bJCDY;
extern char appPath[PELGO_TEXT_SIZE]; /* the program folder, ending with "/"; set by the host */
extern char ShDbPath[PELGO_TEXT_SIZE], resPath[PELGO_TEXT_SIZE], DbPath[PELGO_TEXT_SIZE];
extern char F_Nsrsbh[PELGO_TEXT_SIZE], F_Qymc[PELGO_TEXT_SIZE], F_Zskl[PELGO_TEXT_SIZE], F_Sfxh[PELGO_TEXT_SIZE];
extern char F_SfUrl[PELGO_TEXT_SIZE], F_SFBYUrl[PELGO_TEXT_SIZE];
extern char DbZsmm[PELGO_TEXT_SIZE], DbSkssq[PELGO_TEXT_SIZE], DbQrjzr[PELGO_TEXT_SIZE], DbKprqq[PELGO_TEXT_SIZE];
extern char DbKprqz[PELGO_TEXT_SIZE], DbNsrmc[PELGO_TEXT_SIZE], DbMr[PELGO_TEXT_SIZE];
extern char F_Skssq[PELGO_TEXT_SIZE], F_Fwqsj[PELGO_TEXT_SIZE], F_Mrbz[PELGO_TEXT_SIZE], F_Xgbz[PELGO_TEXT_SIZE];
extern char MrNsrsbh[PELGO_TEXT_SIZE], DelNsrsbh[PELGO_TEXT_SIZE];
extern char F_ProxyYN[PELGO_TEXT_SIZE], F_ProxyServer[PELGO_TEXT_SIZE], F_ProxyPort[PELGO_TEXT_SIZE];
extern char F_ProxyUserName[PELGO_TEXT_SIZE], F_ProxyPassword[PELGO_TEXT_SIZE];
extern char szSKSSQ[PELGO_TEXT_SIZE];
extern void* qry; /* kept for the host; the library never uses them */
extern void* con;

/* Base64 as in Quarn: the encoders give the text, the decoders read whole groups of four. */
int32_t Base64Encode(const unsigned char* source, char* destination, int32_t length);
int32_t Base64Decode(const char* source, unsigned char* destination, int32_t length);
int32_t Base64EncodeStr(const char* text, char* out, int32_t outSize);           /* 1, 0 when it does not fit */
int32_t Base64DecodeStr(const char* text, char* out, int32_t outSize);           /* 1, 0 when it does not fit */
int32_t GetRQ(const char* date, char* out, int32_t outSize);                     /* 1, 0 for no date */
/* The pieces one after another, each with its zero, and one more zero at the end: their number, or
 * -1 when they do not fit. */
int32_t SplitStringByStr(const char* text, const char* separator, char* out, int32_t outSize);
int32_t CheckStr(const char* text, char* out, int32_t outSize);
int32_t XGSF(const char* sfxh);
int32_t GetSFUrl(const char* sfxh);
int32_t DelNsrsbhData(const char* nsrsbh);
int32_t GetCallParams(const char* param);
int32_t ShuiHaoZhuCe(const char* nsrsbh, const char* nsrmc, const char* mrbz, const char* zskl, const char* xgbz,
                     const char* sfxh);
int32_t ShuiHaoDengLu(const char* sfxh, const char* nsrsbh, const char* nsrmc, const char* zskl, const char* xgbz,
                      const char* mrbz);
/* The save question over the taxpayer database at `databasePath`: 1 for OK, 0 (its unsaved
 * selection changes declined) otherwise. */
int32_t ShouGongGouXuan(const char* databasePath);
/* The exports of the rows that `selectSql` selects from the taxpayer database at `databasePath`. The
 * spreadsheet calls give the low eight bits of the spreadsheet library's result (0 written, 254 the
 * library, its function or the file failed); DCToXml gives 1 written, 0 not. */
int32_t DCToXls(const char* fileName, const char* databasePath, const char* selectSql);
int32_t MXDCToXls(const char* fileName, const char* databasePath, const char* selectSql);
int32_t DCToXml(const char* fileName, const char* databasePath, const char* selectSql);
/* The staging lines of a selection list, one after another as SplitStringByStr gives its pieces: the
 * low eight bits of the number of data rows, or of the failure code. */
int32_t DRFromXls(const char* fileName, char* lines, int32_t linesSize);
int32_t WriteDllLog(const char* text, const char* tag, const char* folder);
int32_t postRequest(const char* url, const char* body, char* reply, int32_t replySize);
/* A whole file: its size into *length, its bytes up to the first zero into `text` (cut to fit). */
void getJishuBaoWen(const char* path, int32_t* length, char* text, int32_t textSize);
int32_t FindProcess(const char* name);
int32_t readFile(const char* path, char* text, int32_t textSize);
int32_t getNSRfromJSBW(const char* path, char* nsrsbh, int32_t nsrsbhSize);

#ifdef __cplusplus
}
#endif

#endif
