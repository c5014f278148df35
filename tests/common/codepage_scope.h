// Chooses the system code page for one test and gives the former one back.
#pragma once

#include "platform/io/codepage.h"

namespace zop_test {

class CodePageScope {
 public:
  explicit CodePageScope(Zop_platform::TCodePage page) : FFormer(Zop_platform::SystemCodePage()) {
    Zop_platform::SetSystemCodePage(page);
  }
  ~CodePageScope() { Zop_platform::SetSystemCodePage(FFormer); }
  CodePageScope(const CodePageScope&) = delete;
  CodePageScope& operator=(const CodePageScope&) = delete;

 private:
  Zop_platform::TCodePage FFormer;
};

}  // namespace zop_test
