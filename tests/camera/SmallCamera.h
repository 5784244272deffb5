#pragma once

#include <atomic>

#include <kovra/BooleanParameter.h>
#include <kovra/CommandParameter.h>
#include <kovra/EnumParameter.h>
#include <kovra/InstantCamera.h>
#include <kovra/IntegerParameter.h>

#include "support/EmulatedCamera.h"

namespace Kovra::Test {

/// An open camera that owns an emulated device with small images.
struct SmallCamera : CInstantCamera {
    SmallCamera() : CInstantCamera(CreateEmulatedCamera()) {
        GrabCameraEvents.SetValue(true);
        Open();
        Set("Width", "16");
        Set("Height", "8");
    }

    ~SmallCamera() override {
        StopGrabbing();
        GetExtensionInterface().JoinGrabLoopThread();
    }

    using CInstantCamera::GetLock;

    void Set(const char* feature, const char* value) { CParameter(GetNodeMap(), feature).FromString(value); }
};

/// Counts without a lock, which would hide races, and without allocating.
struct Counter : CImageEventHandler, CCameraEventHandler {
    void OnImageGrabbed(CInstantCamera&, const CGrabResultPtr& result) override {
        images.fetch_add(ShowsEmulatedImage(result) ? 1 : 0, std::memory_order_relaxed);
    }
    void OnCameraEvent(CInstantCamera&, intptr_t, GenApi::INode*) override {
        events.fetch_add(1, std::memory_order_relaxed);
    }

    void ListenTo(CInstantCamera& camera) {
        camera.RegisterImageEventHandler(this, RegistrationMode_Append, Cleanup_None);
        camera.RegisterCameraEventHandler(this, "EventExposureEndFrameID", 0, RegistrationMode_Append, Cleanup_None);
    }

    /// Only those whose pixels are right.
    std::atomic<int> images = 0;
    std::atomic<int> events = 0;
};

}  // namespace Kovra::Test
