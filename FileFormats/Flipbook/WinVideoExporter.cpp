/*
 * Encodes pictures to H.264 with libavcodec and lets libavformat pack them into the container that
 * the target's extension names. open fixes the sizes and the frame duration, and begin builds the
 * SinkWriter with its temporary file, encoder and scaler. addFrame converts an image to UYVY,
 * scales it to 4:2:0 into one kept frame and encodes that; repeatFrame sends the kept frame again
 * at the next time. finish drains the encoder and renames the file over the target. m_writer
 * carries all of this, and while it is null no frame is accepted.
 */
#include "FileFormats/Flipbook/WinVideoExporter.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "Base/FileModes.h"
#include "Image/Memory/KVMemoryImg.h"

namespace {

constexpr int kIOBufferSize = 1 << 16;

// The output file: a new temporary file beside the target, written through its descriptor.
struct OutputFile {
    int fd = -1;
    bool failed = false;
    std::string temporary;
    std::string target;
};

// libavformat expects the byte count or a negative error code. The failed flag keeps the loss on
// record for finalize, whatever the muxer makes of the code.
int writeOutput(void* opaque, uint8_t* bytes, int count) {
    auto* out = static_cast<OutputFile*>(opaque);
    int done = 0;
    while (done < count) {
        const ssize_t n = ::write(out->fd, bytes + done, size_t(count - done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            out->failed = true;
            return AVERROR(errno);
        }
        done += int(n);
    }
    return count;
}

// Lets a muxer go back and fill in values it learns late, such as sizes in a header.
int64_t seekOutput(void* opaque, int64_t offset, int whence) {
    auto* out = static_cast<OutputFile*>(opaque);
    // This asks for the file size and must not move the write position, so the position is noted
    // and restored around the seek to the end.
    if (whence == AVSEEK_SIZE) {
        const off_t here = lseek(out->fd, 0, SEEK_CUR);
        const off_t end = lseek(out->fd, 0, SEEK_END);
        lseek(out->fd, here, SEEK_SET);
        return end;
    }
    // AVSEEK_FORCE is a hint of libavformat that lseek does not know, so the bit is removed from
    // whence.
    const off_t result = lseek(out->fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return result < 0 ? AVERROR(errno) : int64_t(result);
}

void quietLibraries() {
    // The encoder's progress lines would land on the program's standard error.
    static const bool once = [] {
        // The level holds for the whole process, so other users of these libraries are quieted
        // too; errors still get through.
        av_log_set_level(AV_LOG_ERROR);
        return true;
    }();
    (void)once;
}

}  // namespace

// Owns everything one export needs. Each member starts empty, so the destructor can also clean up
// a writer whose construction stopped halfway.
struct omWinVideoExporter::SinkWriter {
    OutputFile file;
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;  // the current buffer: the last picture, kept for the repeats
    AVPacket* packet = nullptr;
    bool hasPicture = false;
    // A trailer may only follow a written header; finish checks this before it calls finalize.
    bool headerWritten = false;

    ~SinkWriter() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        sws_freeContext(scaler);
        avcodec_free_context(&codec);
        // The format context goes before the I/O context it points to. With custom I/O it does not
        // free that one itself.
        if (format != nullptr) {
            avformat_free_context(format);
        }
        if (io != nullptr) {
            // The buffer is freed through the context, because libavformat may have replaced the
            // one it was given.
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (file.fd >= 0) {
            ::close(file.fd);
        }
        // The name is still set unless finalize succeeded, so an export that failed or was
        // abandoned leaves no temporary behind.
        if (!file.temporary.empty()) {
            unlink(file.temporary.c_str());
        }
    }

    // Sends the frame (null drains) and writes every packet the encoder gives back.
    bool encode(AVFrame* picture) {
        if (avcodec_send_frame(codec, picture) < 0) {
            return false;
        }
        for (;;) {
            const int got = avcodec_receive_packet(codec, packet);
            // EAGAIN means the encoder wants another frame, AVERROR_EOF that draining is complete.
            // Both end the loop as a success.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) {
                return true;
            }
            if (got < 0) {
                return false;
            }
            // The encoder counts in frames, while the muxer may have chosen a finer unit when it
            // wrote the header. With 1/25 against 1/12800, time 3 becomes 3 * 12800 / 25 = 1536.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The call takes over the packet's data and leaves the packet blank, so the same one
            // serves the next round.
            if (av_interleaved_write_frame(format, packet) < 0) {
                return false;
            }
        }
    }

    // Completes the file and puts it in place of the target.
    bool finalize() {
        bool ok = encode(nullptr);
        ok = av_write_trailer(format) == 0 && ok;
        avio_flush(io);
        ok = ok && io->error == 0 && !file.failed && fsync(file.fd) == 0;
        ok = ::close(file.fd) == 0 && ok;
        // Marks the descriptor as closed, so that the destructor does not close the number a
        // second time.
        file.fd = -1;
        if (ok && rename(file.temporary.c_str(), file.target.c_str()) == 0) {
            // The temporary name no longer exists after the rename; clearing it keeps the
            // destructor from unlinking it.
            file.temporary.clear();
            return true;
        }
        return false;
    }
};

omWinVideoExporter* omWinVideoExporter::instance() {
    static omWinVideoExporter* exporter = new omWinVideoExporter;
    return exporter;
}

// Both are defined below SinkWriter because destroying m_writer needs the complete type.
omWinVideoExporter::omWinVideoExporter() = default;
omWinVideoExporter::~omWinVideoExporter() = default;

// The duration is in units of 100 nanoseconds, rounded to the nearest: 24 frames per second give
// 416667, 30 give 333333. A rate of zero or less gives 0, which makes open return false.
int64_t omWinVideoExporter::averageTimePerFrame(int32_t framesPerSecond) {
    return framesPerSecond > 0 ? std::llround(10000000.0 / double(framesPerSecond)) : 0;
}

void omWinVideoExporter::releaseWriter() {
    m_writer.reset();
}

bool omWinVideoExporter::open(const omString::IString& path, const omImageSizeRecord& size, int32_t framesPerSecond,
                              int32_t frameCount) {
    omVideoExporter::open(path, size, framesPerSecond, frameCount);
    // A writer left from an unfinished export is dropped here, and its temporary file goes with
    // it.
    releaseWriter();
    m_nextSampleTime = 0;
    m_evenWidth = roundUpToMultiple(size.width);
    m_evenHeight = roundUpToMultiple(size.height);
    m_sampleDuration = averageTimePerFrame(framesPerSecond);
    return m_sampleDuration > 0 && size.width >= 1 && size.height >= 1 && size.width <= 30000 &&
           size.height <= 30000;
}

bool omWinVideoExporter::begin() {
    const bool created = createSinkWriter();
    // The export counts as started even when no writer could be made; addFrame then fails because
    // m_writer is null.
    markStarted();
    return created;
}

// Everything is built in a local writer that moves to m_writer at the very end. Each early return
// therefore destroys the half-built writer and removes its temporary file.
bool omWinVideoExporter::createSinkWriter() {
    quietLibraries();
    releaseWriter();
    if (m_sampleDuration <= 0 || m_evenWidth < 2 || m_evenHeight < 2) {
        return false;
    }
    const std::string target = m_path.asUTF8();
    // The container comes from the target's own extension.
    const AVOutputFormat* container = av_guess_format(nullptr, target.c_str(), nullptr);
    // libx264 is preferred by name; without it, whichever H.264 encoder the library offers is
    // taken.
    const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
    if (encoder == nullptr) {
        encoder = avcodec_find_encoder(AV_CODEC_ID_H264);
    }
    if (container == nullptr || encoder == nullptr) {
        return false;
    }
    auto writer = std::make_unique<SinkWriter>();
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string pattern = folder + "/." + name + ".XXXXXX";
    writer->file.fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (writer->file.fd < 0) {
        return false;
    }
    writer->file.temporary = pattern;
    writer->file.target = target;
    if (!omApplyTargetFileMode(writer->file.fd, target)) {
        return false;  // the writer's end removes the temporary
    }

    // The container is passed explicitly because the temporary name ends in random characters and
    // says nothing about the format.
    if (avformat_alloc_output_context2(&writer->format, container, nullptr, pattern.c_str()) < 0) {
        return false;
    }
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIOBufferSize));
    if (buffer == nullptr) {
        return false;
    }
    // The callbacks keep the address of writer->file. It stays valid when the writer moves to
    // m_writer, since only the pointer moves and not the object.
    writer->io = avio_alloc_context(buffer, kIOBufferSize, 1, &writer->file, nullptr, writeOutput, seekOutput);
    if (writer->io == nullptr) {
        // Without an I/O context nobody owns the buffer yet, so it is freed by hand.
        av_free(buffer);
        return false;
    }
    writer->format->pb = writer->io;
    writer->format->flags |= AVFMT_FLAG_CUSTOM_IO;

    // The output type: H.264 at the even size, the rate, 8 Mbit/s, progressive, square pixels, BT.601
    // studio range as the UYVY formula makes it.
    AVCodecContext* c = writer->codec = avcodec_alloc_context3(encoder);
    if (c == nullptr) {
        return false;
    }
    c->width = m_evenWidth;
    c->height = m_evenHeight;
    // One tick is one frame, so the timestamps in writeSample are plain frame numbers.
    c->time_base = AVRational{1, m_fps};
    c->framerate = AVRational{m_fps, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->bit_rate = kBitRate;
    c->field_order = AV_FIELD_PROGRESSIVE;
    c->sample_aspect_ratio = AVRational{1, 1};
    c->color_range = AVCOL_RANGE_MPEG;
    c->colorspace = AVCOL_SPC_SMPTE170M;
    c->color_primaries = AVCOL_PRI_SMPTE170M;
    c->color_trc = AVCOL_TRC_SMPTE170M;
    c->thread_count = 0;  // as many as the encoder finds useful
    // Some containers keep the codec's parameter sets in their own header instead of in the
    // stream. The flag must be set before avcodec_open2, so that the sets are ready for the stream
    // parameters copied below.
    if ((writer->format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (avcodec_open2(c, encoder, nullptr) < 0) {
        return false;
    }
    writer->stream = avformat_new_stream(writer->format, nullptr);
    if (writer->stream == nullptr || avcodec_parameters_from_context(writer->stream->codecpar, c) < 0) {
        return false;
    }
    // This is a wish only: avformat_write_header may change the stream's time base, which is why
    // encode rescales each packet.
    writer->stream->time_base = c->time_base;
    writer->stream->avg_frame_rate = c->framerate;
    writer->stream->r_frame_rate = c->framerate;
    writer->stream->sample_aspect_ratio = c->sample_aspect_ratio;
    if (avformat_write_header(writer->format, nullptr) < 0) {
        return false;
    }
    writer->headerWritten = true;

    // The input type: UYVY at the even size; libswscale brings it to the encoder's 4:2:0 without changing
    // the range.
    writer->scaler = sws_getContext(m_evenWidth, m_evenHeight, AV_PIX_FMT_UYVY422, m_evenWidth, m_evenHeight,
                                    AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    writer->frame = av_frame_alloc();
    writer->packet = av_packet_alloc();
    if (writer->scaler == nullptr || writer->frame == nullptr || writer->packet == nullptr) {
        return false;
    }
    const int* table = sws_getCoefficients(SWS_CS_ITU601);
    // Source and destination both use the BT.601 table and studio range (the zeros after the
    // tables), so the values are not stretched. Brightness 0 with contrast and saturation at 1 <<
    // 16, which is 1.0 in fixed point, leaves the picture as it is.
    sws_setColorspaceDetails(writer->scaler, table, 0, table, 0, 0, 1 << 16, 1 << 16);
    writer->frame->format = AV_PIX_FMT_YUV420P;
    writer->frame->width = m_evenWidth;
    writer->frame->height = m_evenHeight;
    writer->frame->color_range = AVCOL_RANGE_MPEG;
    writer->frame->colorspace = AVCOL_SPC_SMPTE170M;
    // The format and size must be set before this call, which derives the plane sizes from them.
    if (av_frame_get_buffer(writer->frame, 0) < 0) {
        return false;
    }
    m_writer = std::move(writer);
    return true;
}

bool omWinVideoExporter::finish() {
    bool result = true;
    if (m_writer) {
        result = m_writer->headerWritten && m_writer->finalize();
        markFinished();
    }
    // Destroying the writer after finalize frees the libraries' objects and, if finalize failed,
    // removes the temporary file.
    releaseWriter();
    m_work.clear();
    m_work.shrink_to_fit();
    return result;
}

// Converts RGBA rows to UYVY, four bytes for two pixels that share one U and one V; alpha is not
// read. A rowStep of 0 means tightly packed rows, and a negative one walks upwards through memory,
// which turns the picture over.
void omWinVideoExporter::convertToUYVY(const uint8_t* pixels, int32_t width, int32_t height, uint8_t* output,
                                       int64_t rowStep) {
    if (rowStep == 0) {
        rowStep = int64_t(width) * 4;
    }
    const int32_t evenWidth = roundUpToMultiple(width);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* p = pixels + rowStep * y;
        uint8_t* out = output + int64_t(y) * evenWidth * 2;
        for (int32_t x = 0; x < width; x += 2) {
            const int r0 = p[0], g0 = p[1], b0 = p[2];
            // Integer BT.601 in studio range, where 128 rounds before the shift. White gives (220
            // * 255 + 128) >> 8 = 219, plus 16 is 235; black gives 16. Equal channels cancel out
            // in U and V, which leaves 128.
            const int y0 = ((66 * r0 + 129 * g0 + 25 * b0 + 128) >> 8) + 16;
            const int u0 = ((-38 * r0 - 74 * g0 + 112 * b0 + 128) >> 8) + 128;
            const int v0 = ((112 * r0 - 94 * g0 - 18 * b0 + 128) >> 8) + 128;
            // At an odd width the last pixel is paired with itself, as reading p[4] would run past
            // the row. Width 5 yields three groups, 12 bytes, a row of six pixels.
            int y1 = y0, u1 = u0, v1 = v0;
            if (x + 1 < width) {
                const int r1 = p[4], g1 = p[5], b1 = p[6];
                y1 = ((66 * r1 + 129 * g1 + 25 * b1 + 128) >> 8) + 16;
                u1 = ((-38 * r1 - 74 * g1 + 112 * b1 + 128) >> 8) + 128;
                v1 = ((112 * r1 - 94 * g1 - 18 * b1 + 128) >> 8) + 128;
            }
            // The shared chroma is the mean of both pixels: red (U 90) beside white (U 128) gives
            // 109.
            out[0] = uint8_t((u0 + u1) / 2);
            out[1] = uint8_t(y0);
            out[2] = uint8_t((v0 + v1) / 2);
            out[3] = uint8_t(y1);
            out += 4;
            p += 8;
        }
    }
}

bool omWinVideoExporter::addFrame(ilImage* image) {
    if (image == nullptr || !m_writer) {
        return false;
    }
    SinkWriter& w = *m_writer;
    // Cleared first, so that after a failed picture repeatFrame refuses instead of sending the
    // older one again.
    w.hasPicture = false;
    if (image->validate() != 0 || image->getWidth() != width() || image->getHeight() != height() ||
        image->size.c != 4) {
        return false;
    }
    const int32_t rows = height();
    const int64_t stride = int64_t(width()) * 4;
    m_work.resize(size_t(m_evenWidth) * 2 * size_t(m_evenHeight));
    // Images keep their bottom row first; the video's first row is the top one.
    auto* memory = dynamic_cast<ilKVMemoryImg*>(image);
    if (memory != nullptr && memory->pixelData != nullptr && memory->dataType == ilUChar) {
        const auto* base = static_cast<const uint8_t*>(memory->pixelData);
        // Byte images in memory are read in place, without the copy that the other branch makes.
        // Starting at the last stored row and stepping back puts the top row first: with 3 rows of
        // 16 bytes the reads begin at 32, 16 and 0.
        convertToUYVY(base + stride * (rows - 1), width(), rows, m_work.data(), -stride);
    } else {
        std::vector<uint8_t> pixels(size_t(stride) * size_t(rows));
        if (image->getTile(0, 0, 0, width(), rows, 1, pixels.data(), 0, 0, 0, width(), rows, 1, nullptr) != 0) {
            return false;
        }
        convertToUYVY(pixels.data() + stride * (rows - 1), width(), rows, m_work.data(), -stride);
    }
    // An odd height leaves one row below the picture: it repeats the last row.
    if (m_evenHeight > rows) {
        const size_t row = size_t(m_evenWidth) * 2;
        std::memcpy(m_work.data() + row * size_t(rows), m_work.data() + row * size_t(rows - 1), row);
    }
    // The encoder may still hold the previous picture: the frame gets buffers of its own first.
    if (av_frame_make_writable(w.frame) < 0) {
        return false;
    }
    const uint8_t* source[1] = {m_work.data()};
    const int sourceStride[1] = {m_evenWidth * 2};
    if (sws_scale(w.scaler, source, sourceStride, 0, m_evenHeight, w.frame->data, w.frame->linesize) != m_evenHeight) {
        return false;
    }
    // Set only once the frame holds the complete new picture, which is what repeatFrame relies on.
    w.hasPicture = true;
    return writeSample();
}

bool omWinVideoExporter::repeatFrame() {
    if (!m_writer || !m_writer->hasPicture) {
        return false;
    }
    return writeSample();
}

// Sends the kept frame with the next timestamp, for new and repeated pictures alike.
bool omWinVideoExporter::writeSample() {
    SinkWriter& w = *m_writer;
    // The sample time grows by exactly one duration per call, so the division leaves no remainder
    // and yields 0, 1, 2 and so on: at 30 frames per second the third call has 666666 / 333333 =
    // 2.
    w.frame->pts = m_nextSampleTime / m_sampleDuration;
    w.frame->pkt_duration = 1;
    const bool ok = w.encode(w.frame);
    // The time moves on even when encoding failed, so later pictures keep their place.
    m_nextSampleTime += m_sampleDuration;
    return ok;
}
