/*
 * Loads and saves a job's mail accounts as numbered ini sections, reading up to the first missing
 * number and writing them renumbered from 0 in the map's save order.
 */
#include "job/mail_account_map.h"

#include <string>

#include "base/ini_file.h"

namespace vm {
namespace {

std::string SectionName(int n) {
    return "MailAccount_" + std::to_string(n);
}

}  // namespace

void CMailAccountMap::Load(const CIniFile& ini) {
    for (int n = 0; ini.HasSection(SectionName(n)); ++n) {
        CMailAccount account;
        account.Load(ini, SectionName(n));
        AddOrReplace(account);
    }
    IndexUnindexedNames();
}

void CMailAccountMap::Save(CIniFile& ini) const {
    int n = 0;
    for (const auto* account : SaveOrder())
        account->Save(ini, SectionName(n++));
}

}  // namespace vm
