// The platform's sandbox service: no sandbox, so callers keep the user's paths; the container path is
// the private temporary folder with the file's name.
#include <gtest/gtest.h>

#include "Session/Documents/SandboxService.h"

namespace {

TEST(SandboxService, NoSandboxAndTheContainerPathIsTheTemporaryFolderWithTheFileName) {
    TpSandboxService* saved = TpSandboxService::current;
    TpWinSandboxService::install();
    ASSERT_NE(TpSandboxService::current, nullptr);
    TpSandboxService& service = *TpSandboxService::current;
    EXPECT_FALSE(service.isEnabled());
    EXPECT_FALSE(service.isSandboxed());
    const omString::IString folder = omOS::detail::processTempDirectory().path();
    EXPECT_EQ(service.containerFolder(), folder);
    EXPECT_EQ(service.containerPath(u"/home/someone/pictures/a.png"), omOS::joinPath(folder, u"a.png"));
    EXPECT_EQ(service.containerPath(u"a.png"), omOS::joinPath(folder, u"a.png"));
    TpSandboxService::current = saved;
}

}  // namespace
