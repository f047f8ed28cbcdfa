#pragma once
// A level as the hosts and the rule engine expect one: a root frame named
// "Inventory" over a frame named "Scene", a templates frame, the rules started
// and the scene active.

#include <gtest/gtest.h>

#include "core/ref_counter.h"
#include "level/level.h"
#include "level/level_frame.h"

namespace qxtest {

inline QX20::CRefPtr<QX20::CGLevel> InventorySceneLevel()
{
    using namespace QX20;
    auto level = CRefPtr<CGLevel>::Adopt(new CGLevel());
    auto root = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    root->SetName(u"Inventory");
    auto scene = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    scene->SetName(u"Scene");
    root->AddFrame(scene.Get());
    auto templates = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    templates->SetName(u"Templates");
    level->SetRootFrame(root.Get());
    level->SetTemplatesFrame(templates.Get());
    EXPECT_TRUE(level->InitLogic());
    level->SetActiveFrame(scene.Get());
    return level;
}

} // namespace qxtest
