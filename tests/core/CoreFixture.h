// A fresh host and a fresh shared locator for each test.
#pragma once

#include <gtest/gtest.h>

#include "core/ServiceLocator/ServiceLocatorManager.h"
#include "platform/host/Host.h"
#include "platform/host/Log.h"

class CoreTest : public ::testing::Test {
 protected:
  Engine::LogCapture log;
  Engine::Host host;
};
