// Which note a press on the list meant, when the rows were replaced or re-ordered after the press and before the list took it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// The rows a list showed last, each by the key of its note (the file name),
/// with the layout they were drawn in. A press carries the display server's
/// time; one made before the present rows were drawn was aimed at the rows
/// shown then, and goes to the row that now holds the same note.
class ShownRows {
public:
    /// Aim: the press goes where the pointer is now.
    static constexpr long AS_IS = -2;
    /// Aim: the press was aimed at no note, or at one no longer listed.
    static constexpr long NOWHERE = -1;

    /// The list now has the rows `keys`, in order. scroll and rowHeight: the
    /// layout of the rows until now (pixels the rows are scrolled by, and the
    /// height of one row).
    void Replace(std::vector<std::string> keys, double scroll, int rowHeight);
    /// True while the rows given last have not been drawn yet.
    bool AwaitingDraw() const { return m_awaitingDraw; }
    /// The rows given last have been drawn; time is the display server's time
    /// then, unknown (nullopt) where the display gives none: then only presses
    /// made before a draw are re-aimed.
    void Drawn(std::optional<std::uint32_t> time);
    /// Where a press belongs that was made at the server's time `time`, y
    /// pixels below the top of the rows' area as shown, and that falls on row
    /// `rowNow` of the present rows (-1: none): AS_IS when that is the note it
    /// was aimed at, else the present row of that note, or NOWHERE.
    long Aim(std::uint32_t time, double y, long rowNow) const;

private:
    std::vector<std::string> m_rows;   ///< the present rows
    std::vector<std::string> m_shown;  ///< the rows as last drawn, while they may differ from m_rows
    double m_shownScroll = 0;
    int m_shownRowHeight = 0;
    bool m_changed = false;            ///< m_rows replaced m_shown and presses may still be aimed at m_shown
    bool m_awaitingDraw = false;
    std::optional<std::uint32_t> m_drawnAt;
};
