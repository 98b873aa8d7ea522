#include "tests/dvd/DVDReadSummary.h"

#include <QFile>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/nav_read.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace {

// Bits start..start−count+1 of a command, bit 63 the first bit of its first byte.
int bitsOf(const vm_cmd_t &cmd, int start, int count)
{
    quint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | cmd.bytes[i];
    return int((value >> (start - count + 1)) & ((1ull << count) - 1));
}

// Link and jump commands (group 3, or 2 for links): which title or chapter they play.
QString kindOf(const vm_cmd_t &cmd, DVDReadSummary::Button *button)
{
    const int group = cmd.bytes[0] >> 5;
    if (group != 1)
        return QStringLiteral("other %1").arg(cmd.bytes[0], 2, 16, QLatin1Char('0'));
    switch (cmd.bytes[1] & 0x0f) {
    case 2: // JumpTT
        *button = {bitsOf(cmd, 22, 7), 1};
        return QStringLiteral("title");
    case 3: // JumpVTS_TT
        *button = {bitsOf(cmd, 22, 7), 1};
        return QStringLiteral("title");
    case 5: // JumpVTS_PTT
        *button = {bitsOf(cmd, 22, 7), bitsOf(cmd, 41, 10)};
        return QStringLiteral("title");
    case 6: // JumpSS
    case 8: // CallSS
        return QStringLiteral("menu");
    default:
        return QStringLiteral("jump %1").arg(cmd.bytes[1] & 0x0f);
    }
}

QColor colorOf(quint32 ycrcb, int contrast)
{
    const double y = (ycrcb >> 16) & 0xff;
    const double cr = ((ycrcb >> 8) & 0xff) - 128.0;
    const double cb = (ycrcb & 0xff) - 128.0;
    auto clamp = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
    QColor c(clamp(1.164 * (y - 16) + 1.596 * cr), clamp(1.164 * (y - 16) - 0.813 * cr - 0.391 * cb),
             clamp(1.164 * (y - 16) + 2.018 * cb));
    c.setAlphaF(contrast / 15.0f);
    return c;
}

// The pattern pixels' colour of one button colour entry: four colour numbers (emphasis 2,
// emphasis 1, pattern, background), then their four contrasts.
QColor entryColor(quint32 coli, const pgc_t &pgc)
{
    const int index = (coli >> 20) & 0x0f;
    const int contrast = (coli >> 4) & 0x0f;
    return colorOf(pgc.palette[index], contrast);
}

// A decoded subpicture: its display area and each pixel's 2-bit value.
struct Subpicture
{
    int x0 = 0;
    int y0 = 0;
    int width = 0;
    int height = 0;
    std::vector<quint8> pixels;

    // The value at a frame position, or -1 outside the display area.
    int at(int x, int y) const
    {
        if (x < x0 || y < y0 || x >= x0 + width || y >= y0 + height)
            return -1;
        return pixels[size_t((y - y0) * width + (x - x0))];
    }
};

// A subpicture unit: its size, the offset of its control sequences, the run-length coded
// fields, then the control sequences. Only the first sequence is read: it places the picture.
std::optional<Subpicture> decodeSubpicture(const QByteArray &unit)
{
    const auto byte = [&unit](int i) { return i >= 0 && i < unit.size() ? int(quint8(unit[i])) : 0; };
    if (unit.size() < 4)
        return std::nullopt;
    Subpicture picture;
    int fieldStart[2] = {-1, -1};
    bool placed = false;
    int p = (byte(2) << 8 | byte(3)) + 4; // past the sequence's delay and next offset
    for (bool more = true; more;) {
        if (p >= unit.size())
            return std::nullopt;
        switch (byte(p++)) {
        case 0x00: // forced start
        case 0x01: // start
        case 0x02: // stop
            break;
        case 0x03: // colours
        case 0x04: // contrasts
            p += 2;
            break;
        case 0x05: { // display area: x0, x1, y0, y1 in 12 bits each
            picture.x0 = byte(p) << 4 | byte(p + 1) >> 4;
            picture.width = ((byte(p + 1) & 0x0f) << 8 | byte(p + 2)) - picture.x0 + 1;
            picture.y0 = byte(p + 3) << 4 | byte(p + 4) >> 4;
            picture.height = ((byte(p + 4) & 0x0f) << 8 | byte(p + 5)) - picture.y0 + 1;
            placed = true;
            p += 6;
            break;
        }
        case 0x06: // where the top and bottom fields start
            fieldStart[0] = byte(p) << 8 | byte(p + 1);
            fieldStart[1] = byte(p + 2) << 8 | byte(p + 3);
            p += 4;
            break;
        case 0xff:
            more = false;
            break;
        default:
            return std::nullopt;
        }
    }
    if (!placed || fieldStart[0] < 0 || picture.width <= 0 || picture.height <= 0)
        return std::nullopt;
    picture.pixels.assign(size_t(picture.width) * size_t(picture.height), 0);
    int nibble[2] = {fieldStart[0] * 2, fieldStart[1] * 2};
    for (int y = 0; y < picture.height; ++y) {
        int &n = nibble[y & 1];
        const auto next = [&] {
            const int value = byte(n / 2);
            return (n++ % 2 == 0) ? value >> 4 : value & 0x0f;
        };
        for (int x = 0; x < picture.width;) {
            // A run is 1 to 4 nibbles: the count's leading zero bits say how many.
            int code = next();
            for (int limit = 0x04; code < limit && limit <= 0x40; limit <<= 2)
                code = code << 4 | next();
            const int count = code >> 2 == 0 ? picture.width - x : std::min(code >> 2, picture.width - x);
            std::fill_n(picture.pixels.begin() + (y * picture.width + x), count, quint8(code & 3));
            x += count;
        }
        n += n % 2; // each line starts on a byte
    }
    return picture;
}

// The first whole subpicture unit of each stream (0 to 31) in a menu's VOB.
std::map<int, QByteArray> subpictureUnits(dvd_file_t *file)
{
    std::map<int, QByteArray> units;
    std::map<int, QByteArray> partial;
    unsigned char block[DVD_VIDEO_LB_LEN];
    const ssize_t sectors = DVDFileSize(file);
    for (ssize_t sector = 0; sector < sectors; ++sector) {
        if (DVDReadBlocks(file, int(sector), 1, block) != 1)
            break;
        // The packets after the pack header; private stream 1 carries subpictures as 0x20 + n.
        int p = 14 + (block[13] & 7);
        while (p + 9 <= DVD_VIDEO_LB_LEN && block[p] == 0 && block[p + 1] == 0 && block[p + 2] == 1) {
            const int end = std::min(p + 6 + (block[p + 4] << 8 | block[p + 5]), DVD_VIDEO_LB_LEN);
            const int payload = p + 9 + block[p + 8];
            if (block[p + 3] == 0xbd && payload < end && (block[payload] & 0xe0) == 0x20) {
                const int stream = block[payload] & 0x1f;
                if (!units.count(stream)) {
                    QByteArray &unit = partial[stream];
                    unit.append(reinterpret_cast<const char *>(block + payload + 1), end - payload - 1);
                    const int size = unit.size() >= 2 ? (quint8(unit[0]) << 8 | quint8(unit[1])) : 0;
                    if (size > 0 && unit.size() >= size)
                        units[stream] = unit.left(size);
                }
            }
            p = end;
        }
    }
    return units;
}

// The subpicture stream a button group's display type shows, from the program chain's
// control word: 4:3 in bits 24-28, wide in 16-20, letterbox in 8-12, pan-scan in 0-4.
int streamOfGroup(int displayType, quint32 control)
{
    const int shift = (displayType & 1) ? 16 : (displayType & 2) ? 8 : (displayType & 4) ? 0 : 24;
    return int((control >> shift) & 0x1f);
}

// What a colour entry lights under a button: the highest contrast it gives the pixel values
// there, and the frame rows where it gives one.
struct Light
{
    int contrast = 0;
    std::vector<int> rows;
};

Light lightUnder(const btni_t &button, const Subpicture &picture, quint32 coli)
{
    Light light;
    for (int y = int(button.y_start); y <= int(button.y_end); ++y) {
        int row = 0;
        for (int x = int(button.x_start); x <= int(button.x_end); ++x) {
            const int value = picture.at(x, y);
            if (value >= 0)
                row = std::max(row, int((coli >> (4 * value)) & 0x0f));
        }
        if (row > 0)
            light.rows.push_back(y);
        light.contrast = std::max(light.contrast, row);
    }
    return light;
}

void readMenu(dvd_reader_t *dvd, ifo_handle_t *vts, DVDReadSummary &summary)
{
    if (!vts->pgci_ut || vts->pgci_ut->nr_of_lus == 0)
        return;
    const pgcit_t *pgcit = vts->pgci_ut->lu[0].pgcit;
    if (!pgcit || pgcit->nr_of_pgci_srp == 0)
        return;
    summary.hasMenu = true;
    summary.menuAspect = vts->vtsi_mat->vtsm_video_attr.display_aspect_ratio;
    const pgc_t *pgc = pgcit->pgci_srp[0].pgc;
    summary.menuSubpictureControl = pgc->subp_control[0];
    dvd_file_t *file = DVDOpenFile(dvd, 1, DVD_READ_MENU_VOBS);
    if (!file)
        return;
    const std::map<int, QByteArray> units = subpictureUnits(file);
    unsigned char block[DVD_VIDEO_LB_LEN];
    for (int sector = 0; sector < 64; ++sector) {
        if (DVDReadBlocks(file, sector, 1, block) != 1)
            break;
        // A navigation pack: the PCI packet follows the system header.
        if (block[0x26] != 0 || block[0x27] != 0 || block[0x28] != 1 || block[0x29] != 0xbf)
            continue;
        pci_t pci;
        navRead_PCI(&pci, block + 0x2d);
        const int count = pci.hli.hl_gi.btn_ns;
        summary.buttonGroups = pci.hli.hl_gi.btngr_ns;
        if (count == 0)
            continue;
        for (int i = 0; i < count; ++i) {
            DVDReadSummary::Button button;
            kindOf(pci.hli.btnit[i].cmd, &button);
            summary.buttons.push_back(button);
        }
        const int group = std::max(1, int(pci.hli.btnit[0].btn_coln)) - 1;
        summary.highlightColor = entryColor(pci.hli.btn_colit.btn_coli[group][0], *pgc);
        summary.selectColor = entryColor(pci.hli.btn_colit.btn_coli[group][1], *pgc);
        const int groupTypes[] = {int(pci.hli.hl_gi.btngr1_dsp_ty), int(pci.hli.hl_gi.btngr2_dsp_ty),
                                  int(pci.hli.hl_gi.btngr3_dsp_ty)};
        for (int g = 0; g < std::min(summary.buttonGroups, 3); ++g) {
            DVDReadSummary::ButtonLight light;
            light.stream = streamOfGroup(groupTypes[g], pgc->subp_control[0]);
            const btni_t &button = pci.hli.btnit[g * (36 / summary.buttonGroups)];
            const auto unit = units.find(light.stream);
            const auto picture = unit == units.end() ? std::nullopt : decodeSubpicture(unit->second);
            if (picture && button.btn_coln > 0) {
                const auto &colors = pci.hli.btn_colit.btn_coli[button.btn_coln - 1];
                const Light highlight = lightUnder(button, *picture, colors[0]);
                const Light select = lightUnder(button, *picture, colors[1]);
                light.highlightContrast = highlight.contrast;
                light.highlightRows = highlight.rows;
                light.selectContrast = select.contrast;
                light.selectRows = select.rows;
            }
            summary.buttonLights.push_back(light);
        }
        break;
    }
    DVDCloseFile(file);
}

int fromBcd(uint8_t value)
{
    return (value >> 4) * 10 + (value & 0x0f);
}

// The cell's length in seconds, and the frame rate its time code counts in.
double secondsOf(const dvd_time_t &time, double *rate)
{
    *rate = (time.frame_u >> 6) == 1 ? 25.0 : 30000.0 / 1001.0;
    const double frames = fromBcd(time.frame_u & 0x3f);
    return fromBcd(time.hour) * 3600.0 + fromBcd(time.minute) * 60.0 + fromBcd(time.second) + frames / std::round(*rate);
}

void readTitle(ifo_handle_t *vts, DVDReadSummary &summary)
{
    const video_attr_t &video = vts->vtsi_mat->vts_video_attr;
    summary.pictureHeight = video.video_format == 0 ? 480 : 576;
    const int widths[] = {720, 704, 352, 352};
    summary.pictureWidth = widths[video.picture_size & 3];
    if (!vts->vts_ptt_srpt || vts->vts_ptt_srpt->nr_of_srpts < 1 || !vts->vts_pgcit)
        return;
    const ttu_t &title = vts->vts_ptt_srpt->title[0];
    for (int i = 0; i < title.nr_of_ptts; ++i) {
        const int pgcn = title.ptt[i].pgcn;
        if (pgcn < 1 || pgcn > vts->vts_pgcit->nr_of_pgci_srp)
            return;
        const pgc_t *pgc = vts->vts_pgcit->pgci_srp[pgcn - 1].pgc;
        const int entryCell = pgc->program_map[title.ptt[i].pgn - 1];
        double start = 0;
        for (int cell = 1; cell < entryCell; ++cell)
            start += secondsOf(pgc->cell_playback[cell - 1].playback_time, &summary.frameRate);
        if (pgc->nr_of_cells > 0)
            secondsOf(pgc->cell_playback[0].playback_time, &summary.frameRate);
        summary.chapterStarts.push_back(start);
    }
}

} // namespace

DVDReadSummary DVDReadSummary::of(const QString &path)
{
    DVDReadSummary summary;
    dvd_reader_t *dvd = DVDOpen(QFile::encodeName(path).constData());
    if (!dvd)
        return summary;
    ifo_handle_t *vmg = ifoOpen(dvd, 0);
    if (vmg && vmg->tt_srpt) {
        summary.opened = true;
        summary.titleCount = vmg->tt_srpt->nr_of_srpts;
        for (int i = 0; i < summary.titleCount; ++i)
            summary.chapters.push_back(vmg->tt_srpt->title[i].nr_of_ptts);
        if (vmg->first_play_pgc && vmg->first_play_pgc->command_tbl) {
            const pgc_command_tbl_t *commands = vmg->first_play_pgc->command_tbl;
            for (int i = 0; i < commands->nr_of_pre; ++i) {
                DVDReadSummary::Button ignored;
                const QString kind = kindOf(commands->pre_cmds[i], &ignored);
                if (kind == QLatin1String("title") || kind == QLatin1String("menu"))
                    summary.firstPlay = kind;
            }
        }
        ifo_handle_t *vts = ifoOpen(dvd, 1);
        if (vts) {
            summary.aspect = vts->vtsi_mat->vts_video_attr.display_aspect_ratio;
            summary.videoFormat = vts->vtsi_mat->vts_video_attr.video_format;
            readMenu(dvd, vts, summary);
            readTitle(vts, summary);
            ifoClose(vts);
        }
    }
    if (vmg)
        ifoClose(vmg);
    DVDClose(dvd);
    return summary;
}
