/*
 * Gives access to a shared grab result, as a pointer that throws when empty and as an image that
 * views the result's own memory. The image conversion refills m_image and returns a reference to
 * it, so a later conversion of the same pointer changes what an earlier reference shows.
 */
#include <genicam/Exception.h>
#include <kovra/GrabResultPtr.h>

#include "imagedata/GrabResultDataImpl.h"
#include "imagedata/GrabResultPtrImpl.h"
#include "imagedata/GrabbedContainer.h"
#include "imagedata/PixelTypePrivate.h"

namespace Kovra {

CGrabResultPtr& CGrabResultPtr::operator=(CGrabResultPtrImpl&& source) noexcept {
    m_result = std::move(source.m_result);
    return *this;
}

CGrabResultData* CGrabResultPtr::operator->() const {
    if (!IsValid()) {
        GENICAM_THROW(RuntimeException, "No grab result data is referenced. Cannot access NULL pointer.");
    }
    return GetPtr();
}

// An empty pointer has a use count of 0, so m_result is dereferenced only when it is set.
bool CGrabResultPtr::IsUnique() const {
    return m_result.use_count() == 1 && m_result->GetGrabResultDataImpl().HoldsBufferAlone();
}

CGrabResultPtr::operator IImage&() const {
    // Emptied first, so that a failed grab or an image that does not fit leaves nothing of an
    // earlier conversion.
    m_image.Show(PixelType_Undefined, 0, 0, 0, nullptr);
    if (!IsValid() || !m_result->GrabSucceeded()) {
        return m_image;
    }
    // Other payloads are shown only if the whole image fits into the bytes that the raw record is
    // known to have.
    if (m_result->GetPayloadType() == PayloadType_GenDC) {
        // The pixels lie in the grab buffer, which is the client's to write to.
        const CKovraDataComponent component = m_result->GetFirstImageDataComponent(false);
        m_image.Show(component.GetPixelType(), component.GetWidth(), component.GetHeight(), component.GetPaddingX(),
                     const_cast<void*>(component.GetData()));
    } else if (m_result->GetPixelType() != PixelType_Undefined &&
               !IsImageLargerThan(KnownDataSize(m_result->GetGrabResultDataImpl().Record().grabResult),
                                  m_result->GetPixelType(), m_result->GetWidth(), m_result->GetHeight(),
                                  m_result->GetPaddingX())) {
        m_image.Show(m_result->GetPixelType(), m_result->GetWidth(), m_result->GetHeight(), m_result->GetPaddingX(),
                     m_result->GetBuffer());
    }
    return m_image;
}

}  // namespace Kovra
