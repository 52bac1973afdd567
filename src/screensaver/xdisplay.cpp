// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "xdisplay.h"

#include <QSysInfo>
#include <QtEndian>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/present.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace prismora {

namespace {

// Replies of xcb are allocated with malloc and released with free.
template <typename Reply> using XReply = std::unique_ptr<Reply, decltype(&std::free)>;
// Takes over a reply or an error. A null pointer gives an empty holder that tests false, so
// callers can test alike for a reply that must come and for an error that must not.
template <typename Reply> XReply<Reply> owned(Reply *reply)
{
    return XReply<Reply>(reply, &std::free);
}

// The most bytes of pixels one request sends where the buffer cannot be shared.
constexpr std::size_t MaxSentBytes = 256 * 1024;

// Window 4194305 becomes 0x400001, a form parseWindowId() accepts.
QString hex(quint32 id)
{
    return QStringLiteral("0x%1").arg(id, 0, 16);
}

// Looks only at the screen whose root is given. `depth` is written on a match alone and keeps its
// old value otherwise. The result points into the connection's setup data, so it must not be freed
// or used after disconnecting.
const xcb_visualtype_t *findVisual(const xcb_setup_t *setup, xcb_window_t root,
                                   xcb_visualid_t visual, quint8 *depth)
{
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
        if (screens.data->root != root)
            continue;
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
             xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
                 xcb_visualtype_next(&visuals)) {
                if (visuals.data->visual_id == visual) {
                    *depth = depths.data->depth;
                    return visuals.data;
                }
            }
        }
    }
    return nullptr;
}

// A depth does not say how many bits a pixel takes in memory: depth 24 may be stored in 24 or 32
// bits. The format found here tells that, and the row padding.
const xcb_format_t *pixmapFormat(const xcb_setup_t *setup, quint8 depth)
{
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            return formats.data;
    }
    return nullptr;
}

// The true colour layouts put() writes: bits a pixel and the channels' masks, and the QImage
// format whose pixels hold the same value in the host's byte order (24 bits a pixel: in the
// order of the bytes, least significant first).
struct PixelLayout
{
    int bitsPerPixel;
    quint32 red, green, blue;
    QImage::Format format;
};
// Bits a pixel alone do not decide, so checkVisual() compares all three masks too: 0xf800, 0x7e0,
// 0x1f are 5, 6 and 5 bits, while 0x7c00, 0x3e0, 0x1f are 5 each.
constexpr PixelLayout PixelLayouts[] = {
    {32, 0xff0000, 0xff00, 0xff, QImage::Format_RGB32},
    {32, 0x3ff00000, 0xffc00, 0x3ff, QImage::Format_RGB30},
    {32, 0x3ff, 0xffc00, 0x3ff00000, QImage::Format_BGR30},
    {24, 0xff0000, 0xff00, 0xff, QImage::Format_BGR888},
    {16, 0xf800, 0x7e0, 0x1f, QImage::Format_RGB16},
    {16, 0x7c00, 0x3e0, 0x1f, QImage::Format_RGB555},
};

// Bytes of a row of `width` pixels of `bits` each, padded to 32 bits as the server lays out
// images.
qsizetype paddedRowBytes(int width, int bits)
{
    // Five pixels of 24 bits are 120 bits, rounded up to 4 words or 16 bytes, one more than the
    // pixels fill. The product is taken in qsizetype so that a wide row does not overflow int.
    return (qsizetype(width) * bits + 31) / 32 * 4;
}

// Turns round the bytes of each of `count` pixels of `bytes` bytes (2 or 4).
void swapPixelBytes(uchar *pixels, int count, int bytes)
{
    // Pixels of 3 bytes must not come here, as they would be taken for 4; checkVisual() handles
    // their order by the choice of format instead.
    for (int i = 0; i < count; ++i, pixels += bytes) {
        if (bytes == 2)
            qToUnaligned(qbswap(qFromUnaligned<quint16>(pixels)), pixels);
        else
            qToUnaligned(qbswap(qFromUnaligned<quint32>(pixels)), pixels);
    }
}

} // namespace

// The steps build on each other: takeWindow() finds the size and format that makeBuffer() needs,
// and the window listenForFrames() selects on. An early return leaves the half-built object to the
// destructor, which disconnects.
std::unique_ptr<XDisplay> XDisplay::open(const QString &displayName, quint32 window, QString *error)
{
    std::unique_ptr<XDisplay> display(new XDisplay);
    int screen = 0;
    const QByteArray name = displayName.isEmpty() ? qgetenv("DISPLAY") : displayName.toLocal8Bit();
    // xcb_connect returns a connection object even on failure, so the error has to be asked for,
    // and the object still has to be disconnected. `screen` receives the screen number in the
    // name: 1 for ":0.1".
    display->m_connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screen);
    if (xcb_connection_has_error(display->m_connection)) {
        *error = name.isEmpty() ? QStringLiteral("no X11 display to draw on (DISPLAY is not set)")
                                : QStringLiteral("cannot connect to the X11 display '%1'")
                                      .arg(QString::fromLocal8Bit(name));
        return nullptr;
    }
    if (window == 0) {
        // Screen 1 takes one step from the first root to the second.
        auto roots = xcb_setup_roots_iterator(xcb_get_setup(display->m_connection));
        for (int i = 0; i < screen && roots.rem; ++i)
            xcb_screen_next(&roots);
        window = roots.data->root;
    }
    if (!display->takeWindow(window, error))
        return nullptr;
    // This data belongs to the connection and is not freed. Presence is only a first condition:
    // makeBuffer() clears m_canShare again if no segment can be attached.
    const xcb_query_extension_reply_t *shm =
        xcb_get_extension_data(display->m_connection, &xcb_shm_id);
    display->m_canShare = shm && shm->present;
    display->makeBuffer();
    display->listenForFrames();
    return display;
}

// Frames paced by the display where the server offers the presentation extension in a version
// that tells when a frame is shown (1.0 on).
void XDisplay::listenForFrames()
{
    const xcb_query_extension_reply_t *present =
        xcb_get_extension_data(m_connection, &xcb_present_id);
    if (!present || !present->present)
        return;
    const auto version = owned(xcb_present_query_version_reply(
        m_connection,
        xcb_present_query_version(m_connection, XCB_PRESENT_MAJOR_VERSION,
                                  XCB_PRESENT_MINOR_VERSION),
        nullptr));
    if (!version)
        return;
    m_presentEvents = xcb_generate_id(m_connection);
    // A checked request is answered with an error or with nothing, so a non-null result means the
    // selection was refused.
    if (owned(xcb_request_check(m_connection, xcb_present_select_input_checked(
                                                  m_connection, m_presentEvents, m_window,
                                                  XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY))))
        return;
    // Set last, because it doubles as the sign that frames are paced: after any earlier return
    // askForFrame() does nothing and takeEvents() ignores presentation events.
    m_presentOpcode = present->major_opcode;
}

// Each question gets a new serial, by which takeEvents() tells the answer to the latest one from a
// late answer to an earlier one. With 500 as the last count heard, frame 501 is asked for.
void XDisplay::askForFrame()
{
    if (!m_presentOpcode)
        return;
    // The frame after the last one heard of; at first, whichever comes.
    xcb_present_notify_msc(m_connection, m_window, ++m_frameSerial, m_lastMsc ? m_lastMsc + 1 : 0,
                           0, 0);
    xcb_flush(m_connection);
}

XDisplay::~XDisplay()
{
    if (!m_connection)
        return;
    // Dropping the buffer still sends a detach request, so it has to come before the disconnect.
    dropBuffer();
    xcb_disconnect(m_connection);
}

// Events are asked for before the size is read, so that no resize falls between the two.
bool XDisplay::takeWindow(quint32 window, QString *error)
{
    xcb_connection_t *c = m_connection;
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE |
                            XCB_EVENT_MASK_VISIBILITY_CHANGE;
    const auto failed = owned(xcb_request_check(
        c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &events)));
    const auto geometry = owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    const auto attributes =
        owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    // Each of the three is awaited separately, so the window may vanish between them; one failure
    // is enough to give up.
    if (failed || !geometry || !attributes) {
        *error = QStringLiteral("there is no window %1 on the X11 display").arg(hex(window));
        return false;
    }
    // Nothing about the window is kept, and no graphics context made, until its pixel format is
    // known to be writable.
    if (!checkVisual(geometry->root, attributes->visual, geometry->depth, error))
        return false;
    m_window = window;
    m_size = QSize(geometry->width, geometry->height);
    m_viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    // Not freed by hand: the server drops it when the connection closes.
    m_gc = xcb_generate_id(c);
    const uint32_t noExposures = 0;
    xcb_create_gc(c, m_gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    return true;
}

bool XDisplay::checkVisual(quint32 root, quint32 visual, quint8 depth, QString *error)
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    // Fills m_depth with the depth the visual is listed under, which the next test compares with
    // the window's own.
    const xcb_visualtype_t *type = findVisual(setup, root, visual, &m_depth);
    const xcb_format_t *pixmap = pixmapFormat(setup, depth);
    // Rows must be padded to 32 bits because paddedRowBytes() lays them out that way.
    const bool trueColour = type && m_depth == depth && pixmap && pixmap->scanline_pad == 32 &&
                            (type->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                             type->_class == XCB_VISUAL_CLASS_DIRECT_COLOR);
    const bool msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    for (const PixelLayout &layout : PixelLayouts) {
        if (!trueColour || layout.bitsPerPixel != pixmap->bits_per_pixel ||
            layout.red != type->red_mask || layout.green != type->green_mask ||
            layout.blue != type->blue_mask)
            continue;
        m_format = layout.format;
        // For 24 bits the byte order is settled by the format itself. The other layouts are values
        // in the host's order, to be swapped when the server's differs: a little-endian host with
        // a server that wants the most significant byte first swaps, while two of the same order
        // do not.
        if (layout.bitsPerPixel == 24)
            m_format = msbFirst ? QImage::Format_RGB888 : QImage::Format_BGR888;
        else
            m_swapBytes = msbFirst != (QSysInfo::ByteOrder == QSysInfo::BigEndian);
        return true;
    }
    *error = QStringLiteral("the window's pixels are in no true colour format prismora draws "
                            "(depth %1)")
                 .arg(depth);
    return false;
}

int XDisplay::fileDescriptor() const
{
    // For watching only. Waiting for a reply can also pull events off the socket into xcb's queue,
    // where the descriptor no longer announces them; takeEvents() finds them there.
    return xcb_get_file_descriptor(m_connection);
}

// Empties the queue and folds it into one summary: exposures are united, the last new size stands,
// and a change of visibility counts only by its net effect.
XDisplay::Events XDisplay::takeEvents()
{
    Events events;
    while (auto event = owned(xcb_poll_for_event(m_connection))) {
        // The top bit marks an event another client sent; without it both kinds reach the same
        // case.
        switch (event->response_type & 0x7f) {
        // Type 0 is an error from an unchecked request, such as a put into a window destroyed
        // meanwhile. Only a bad window or drawable counts as the window being gone.
        case 0: {
            const auto *failure = reinterpret_cast<xcb_generic_error_t *>(event.get());
            if (failure->error_code == XCB_WINDOW || failure->error_code == XCB_DRAWABLE)
                m_gone = true;
            break;
        }
        case XCB_GE_GENERIC: {
            const auto *generic = reinterpret_cast<xcb_ge_generic_event_t *>(event.get());
            // Extensions number their generic events independently, so the type means something
            // only together with the opcode.
            if (m_presentOpcode && generic->extension == m_presentOpcode &&
                generic->event_type == XCB_PRESENT_COMPLETE_NOTIFY) {
                const auto *complete =
                    reinterpret_cast<xcb_present_complete_notify_event_t *>(event.get());
                if (complete->serial == m_frameSerial) {
                    m_lastMsc = complete->msc;
                    events.frameShown = true;
                }
            }
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto *configure = reinterpret_cast<xcb_configure_notify_event_t *>(event.get());
            const QSize size(configure->width, configure->height);
            // The server also sends this event when the window merely moves or is restacked, hence
            // the comparison of sizes.
            if (configure->window == m_window && size != m_size) {
                m_size = size;
                events.resized = size;
            }
            break;
        }
        case XCB_EXPOSE: {
            const auto *expose = reinterpret_cast<xcb_expose_event_t *>(event.get());
            if (expose->window == m_window)
                events.exposed += QRect(expose->x, expose->y, expose->width, expose->height);
            break;
        }
        // The server tells the visibility of a window each time it becomes viewable (mapped,
        // with every window it lies in mapped) and each time it is covered or uncovered; an
        // unmapped window is not viewable.
        case XCB_VISIBILITY_NOTIFY: {
            const auto *visibility = reinterpret_cast<xcb_visibility_notify_event_t *>(event.get());
            if (visibility->window == m_window) {
                m_viewable = true;
                m_covered = visibility->state == XCB_VISIBILITY_FULLY_OBSCURED;
            }
            break;
        }
        case XCB_UNMAP_NOTIFY:
            if (reinterpret_cast<xcb_unmap_notify_event_t *>(event.get())->window == m_window)
                m_viewable = false;
            break;
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<xcb_destroy_notify_event_t *>(event.get())->window == m_window)
                m_gone = true;
            break;
        default:
            break;
        }
    }
    events.gone = m_gone || xcb_connection_has_error(m_connection);
    // The two states can differ only by being opposite, so flipping brings m_seen up to date. A
    // window covered and uncovered within one batch reports nothing.
    if (m_seen != (m_viewable && !m_covered)) {
        m_seen = !m_seen;
        events.seen = m_seen;
    }
    return events;
}

// The reference stays good until a later call finds the window resized and replaces the buffer.
// The wait comes first because the server may still be reading the old one.
QImage &XDisplay::buffer()
{
    waitForServer();
    if (m_buffer.size() != m_size) {
        dropBuffer();
        makeBuffer();
    }
    return m_buffer;
}

void XDisplay::put(const QRegion &region)
{
    // Keeps at most one put outstanding, which is all that m_afterPut can track, and keeps
    // pixelsToPut() from writing into shared memory the server is still reading.
    waitForServer();
    const QRect inside(QPoint(), m_buffer.size());
    const QRegion shown = region & inside;
    const QImage &pixels = pixelsToPut(shown);
    for (const QRect &rect : shown) {
        if (!m_shared) {
            putWithoutSharing(pixels, rect);
            continue;
        }
        // Source and target positions are the same, as the buffer mirrors the window. The full
        // width and height describe the layout of the segment, from which the server takes only
        // the rectangle.
        xcb_shm_put_image(m_connection, m_window, m_gc, uint16_t(pixels.width()),
                          uint16_t(pixels.height()), uint16_t(rect.x()), uint16_t(rect.y()),
                          uint16_t(rect.width()), uint16_t(rect.height()), int16_t(rect.x()),
                          int16_t(rect.y()), m_depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_segment, 0);
    }
    // The server handles a client's requests in order, so the reply to this small request, whose
    // content is not used, proves that it has read the pixels of every put before it. One such
    // request covers all the rectangles.
    if (m_shared)
        m_afterPut = xcb_get_input_focus(m_connection).sequence;
    xcb_flush(m_connection);
}

const QImage &XDisplay::pixelsToPut(const QRegion &region)
{
    // A null m_pixels says that the buffer already has the window's format and can be put as it
    // is.
    if (m_pixels.isNull())
        return m_buffer;
    const int bytesPerPixel = m_pixels.depth() / 8;
    for (const QRect &rect : region) {
        // The rectangle of the buffer in place, converted into a picture of its own.
        const QImage part =
            QImage(m_buffer.constScanLine(rect.y()) + qsizetype(rect.x()) * 4, rect.width(),
                   rect.height(), m_buffer.bytesPerLine(), QImage::Format_RGB32)
                .convertToFormat(m_format);
        const std::size_t rowBytes = std::size_t(rect.width()) * std::size_t(bytesPerPixel);
        // Copied row by row because the converted part and m_pixels have different row lengths.
        // Bytes are swapped in the target, after the copy.
        for (int row = 0; row < rect.height(); ++row) {
            uchar *target = m_pixels.scanLine(rect.y() + row) + rect.x() * bytesPerPixel;
            std::memcpy(target, part.constScanLine(row), rowBytes);
            if (m_swapBytes)
                swapPixelBytes(target, rect.width(), bytesPerPixel);
        }
    }
    return m_pixels;
}

void XDisplay::putWithoutSharing(const QImage &pixels, const QRect &rect)
{
    const int bytesPerPixel = pixels.depth() / 8;
    const std::size_t rowBytes = std::size_t(rect.width()) * std::size_t(bytesPerPixel);
    const std::size_t paddedBytes = std::size_t(paddedRowBytes(rect.width(), pixels.depth()));
    // At 1000 pixels of 32 bits a row takes 4000 bytes, so 65 rows fit in a request and 200 rows
    // go out as 65, 65, 65 and 5. The minimum of one row keeps the loop moving when a single row
    // exceeds the limit.
    const int rowsPerRequest = int(std::max<std::size_t>(1, MaxSentBytes / paddedBytes));
    std::vector<unsigned char> rows;
    for (int top = rect.top(); top <= rect.bottom(); top += rowsPerRequest) {
        const int count = std::min(rowsPerRequest, rect.bottom() + 1 - top);
        // Zeroed each time, so that the padding after a row's pixels is never left over from
        // earlier rows.
        rows.assign(paddedBytes * std::size_t(count), 0);
        for (int row = 0; row < count; ++row)
            std::memcpy(rows.data() + paddedBytes * std::size_t(row),
                        pixels.constScanLine(top + row) + rect.x() * bytesPerPixel, rowBytes);
        // xcb has taken the bytes by the time this returns, so `rows` can be refilled at once and
        // no answer from the server need be awaited.
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_gc,
                      uint16_t(rect.width()), uint16_t(count), int16_t(rect.x()), int16_t(top), 0,
                      m_depth, uint32_t(rows.size()), rows.data());
    }
}

// A segment of System V shared memory that the server attaches read-only. Marked for removal
// as soon as the server holds it, so that it goes with the last of the two, whatever ends them.
void XDisplay::makeBuffer()
{
    const QSize size = m_size.expandedTo(QSize(1, 1));
    // The server reads the buffer itself where it holds the window's format, else the pixels
    // converted from it.
    const bool converts = m_format != QImage::Format_RGB32 || m_swapBytes;
    // QImage's RGB555 counts 15 bits a pixel; its pixels take 16, as the server's do.
    const int bits = QImage(1, 1, m_format).depth();
    // Padded as the server expects, since it reads the segment with its own idea of the row
    // length.
    const qsizetype stride = paddedRowBytes(size.width(), bits);
    const std::size_t bytes = std::size_t(stride) * std::size_t(size.height());
    const int id = m_canShare ? shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600) : -1;
    // shmat reports failure as -1 cast to a pointer, not as null, hence the comparisons with that
    // value.
    void *memory = id >= 0 ? shmat(id, nullptr, 0) : reinterpret_cast<void *>(-1);
    if (memory != reinterpret_cast<void *>(-1)) {
        m_segment = xcb_generate_id(m_connection);
        // The answer has to be awaited before the segment is marked for removal, as some systems
        // refuse to attach one already marked. It also shows whether the server can reach this
        // memory at all.
        auto failed = owned(xcb_request_check(
            m_connection, xcb_shm_attach_checked(m_connection, m_segment, uint32_t(id), 1)));
        shmctl(id, IPC_RMID, nullptr);
        if (!failed) {
            m_shared = static_cast<unsigned char *>(memory);
            // This image only wraps the segment and does not own it, so it and its shallow copies
            // must be gone before shmdt; dropBuffer() sees to that.
            const QImage shared(m_shared, size.width(), size.height(), stride, m_format);
            // With conversion, m_buffer is ordinary memory and m_pixels is the segment; without
            // it, m_buffer is the segment itself and m_pixels stays null.
            m_buffer = converts ? QImage(size, QImage::Format_RGB32) : shared;
            m_pixels = converts ? shared : QImage();
            return;
        }
        shmdt(memory);
    } else if (id >= 0) {
        // Created but not attached here: without this the segment would outlive the program.
        shmctl(id, IPC_RMID, nullptr);
    }
    // A display elsewhere on the network, or no shared memory to be had: the pixels are sent.
    m_canShare = false;
    // m_canShare stays cleared, so buffers made after later resizes go straight to this path.
    m_buffer = QImage(size, QImage::Format_RGB32);
    m_pixels = converts ? QImage(size, m_format) : QImage();
}

void XDisplay::dropBuffer()
{
    // The server must have finished with the segment before the images over it are dropped.
    waitForServer();
    m_buffer = QImage();
    m_pixels = QImage();
    if (!m_shared)
        return;
    // The server's attachment and ours are separate. The detach is flushed out so that the server
    // lets go soon, and the memory is freed once both have.
    xcb_shm_detach(m_connection, m_segment);
    xcb_flush(m_connection);
    shmdt(m_shared);
    m_shared = nullptr;
}

bool XDisplay::serverDone()
{
    if (!m_afterPut)
        return true;
    void *reply = nullptr;
    xcb_generic_error_t *error = nullptr;
    // A broken connection counts as done, since no reply would ever come and callers would wait
    // for good. Otherwise an error in place of a reply also ends the wait.
    if (!xcb_poll_for_reply(m_connection, *m_afterPut, &reply, &error) &&
        !xcb_connection_has_error(m_connection))
        return false;
    free(reply);
    free(error);
    m_afterPut.reset();
    return true;
}

void XDisplay::waitForServer()
{
    if (!m_afterPut)
        return;
    // The cookie is rebuilt from the stored sequence number. A reply can be collected only once,
    // so the number is cleared here just as in serverDone(). On a broken connection the call
    // returns null, which free accepts.
    free(xcb_get_input_focus_reply(m_connection, {*m_afterPut}, nullptr));
    m_afterPut.reset();
}

} // namespace prismora
