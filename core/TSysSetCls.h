#pragma once

#include "IniFile.h"
#include "Settings.h"

#include <QString>
#include <memory>

// All settings of section "setup" of setup.ini, one field per key (the fields are
// tp::Settings; a copy of them is the plain snapshot logic takes).
class TSysSetCls : public tp::Settings
{
public:
    // Sets AppPath from the program's folder when it is not set yet, and opens
    // AppPath + "setup.ini" (the file need not exist).
    TSysSetCls();

    void LoadSettings();
    // Writes every field in one replacement of the file, so a failed write leaves every key
    // as it was; it raises tp::FileWriteError with the reason.
    void SaveSettings();

    // Re-points the settings at the current AppPath (tests, after AppPath changes).
    void reopen();
    tp::IniFile& ini() { return *m_ini; }

    static QString defaultFooter();

private:
    template <typename Visit> void visit(Visit&& v);
    std::unique_ptr<tp::IniFile> m_ini;
};

extern TSysSetCls* SysSet;
