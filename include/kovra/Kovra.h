#pragma once

/// \file
/// The whole interface, except the parameter sets that only clients use (see kovra/parametersets/).

#include <genicam/GenICam.h>
#include <kovra/DefaultInterface.h>
#include <kovra/Device.h>
#include <kovra/DeviceAccessMode.h>
#include <kovra/DeviceClass.h>
#include <kovra/DeviceFactory.h>
#include <kovra/DeviceInfo.h>
#include <kovra/EventGrabber.h>
#include <kovra/Info.h>
#include <kovra/Interface.h>
#include <kovra/InterfaceInfo.h>
#include <kovra/InverseSemaphore.h>
#include <kovra/KovraBase.h>
#include <kovra/KovraSettings.h>
#include <kovra/List.h>
#include <kovra/ListIterator.h>
#include <kovra/Logging.h>
#include <kovra/Properties.h>
#include <kovra/PropertyBag.h>
#include <kovra/SharedByteBuffer.h>
#include <kovra/StaticDefectPixel.h>
#include <kovra/StreamGrabber.h>
#include <kovra/ThreadPriority.h>
#include <kovra/TlFactory.h>
#include <kovra/TlInfo.h>
#include <kovra/TransportLayer.h>
#include <kovra/Types.h>
#include <kovra/Utilities.h>
#include <kovra/Version.h>
#include <kovra/WaitObject.h>
#include <kovra/WaitObjects.h>
