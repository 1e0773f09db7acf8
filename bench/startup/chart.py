"""The benchmark's ratios as a chart: one row per figure that has a goal, every round's pairwise ratio as
a dot, the median as a bar, the goal as a mark. Needs matplotlib (Debian's python3-matplotlib, for
/usr/bin/python3)."""

import statistics

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def draw_ratios(path, rows, title):
    """rows: (name, lumetra values, other values, (bound, "max" or "min")), the values per round."""
    shown = []
    for name, a_values, b_values, target in rows:
        ratios = [a / b for a, b in zip(a_values, b_values) if a is not None and b]
        if ratios:
            shown.append((name.strip(), ratios, target))
    if not shown:
        return
    figure, axes = plt.subplots(figsize=(9, 0.6 * len(shown) + 1.4))
    for row, (name, ratios, (bound, sense)) in enumerate(reversed(shown)):
        median = statistics.median(ratios)
        met = median <= bound if sense == "max" else median >= bound
        axes.barh(row, median, height=0.5, color="#4c9a5b" if met else "#c8553d", alpha=0.55)
        axes.plot(ratios, [row] * len(ratios), "o", color="#222222", markersize=4)
        axes.plot([bound, bound], [row - 0.35, row + 0.35], color="#1f4e99", linewidth=2.5)
        axes.annotate(f"{median:.2f}x (goal {'≤' if sense == 'max' else '≥'} {bound})", (max(ratios + [bound]), row),
                      xytext=(6, -4), textcoords="offset points", fontsize=8)
    axes.axvline(1.0, color="#888888", linewidth=0.8, linestyle="--")
    axes.set_yticks(range(len(shown)))
    axes.set_yticklabels([name for name, _, _ in reversed(shown)], fontsize=8)
    axes.set_xlabel("Lumetra / bare program, each round's pair (bar: median, dots: rounds, blue: goal)")
    axes.set_xlim(0, max(1.6, max(max(r) for _, r, _ in shown) * 1.25))
    axes.set_title(title, fontsize=10)
    figure.tight_layout()
    figure.savefig(path, dpi=110)
    plt.close(figure)
