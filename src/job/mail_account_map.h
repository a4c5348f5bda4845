#pragma once

#include "base/guid_name_map.h"
#include "job/mail_account.h"

namespace vm {

class CIniFile;

// A job's mail accounts keyed by GUID, with the name index.
class CMailAccountMap : public CGuidNameMap<CMailAccount> {
public:
    // Adds the accounts of the sections MailAccount_0, MailAccount_1, … up to
    // the first missing number; accounts with a known GUID are replaced.
    void Load(const CIniFile& ini);
    // Writes one section MailAccount_<n> per account, numbered in map order.
    void Save(CIniFile& ini) const;
};

}  // namespace vm
