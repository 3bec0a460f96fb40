#include "CurveKernel/Projection/OgParamSolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CurveKernel/Objects/OgConstants.h"
#include "CurveKernel/Curve/OgCurve.h"
#include "CurveKernel/Objects/OgHooks.h"
#include "CurveKernel/Spline/OgSpan.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Spline/OgSplineForm.h"
#include "CurveKernel/Objects/OgWork.h"

namespace {

bool non_empty(const og_snode* p) {
    return p != nullptr && p->next != nullptr && p->t != nullptr && p->next->t != nullptr &&
           p->t != p->next->t;
}

og_snode* first_span(const og_spline* s) {
    for (og_snode* p = s->node0; p != nullptr && p != s->noden; p = p->next) {
        if (non_empty(p)) {
            return p;
        }
    }
    return nullptr;
}

og_snode* last_span(const og_spline* s) {
    og_snode* found = nullptr;
    for (og_snode* p = s->node0; p != nullptr && p != s->noden; p = p->next) {
        if (non_empty(p)) {
            found = p;
        }
    }
    return found;
}

og_snode* next_span(const og_spline* s, const og_snode* node) {
    for (og_snode* p = node->next; p != nullptr && p != s->noden; p = p->next) {
        if (non_empty(p)) {
            return p;
        }
    }
    return nullptr;
}

og_snode* prev_span(const og_spline* s, const og_snode* node) {
    og_snode* found = nullptr;
    for (og_snode* p = s->node0; p != nullptr && p != node && p != s->noden; p = p->next) {
        if (non_empty(p)) {
            found = p;
        }
    }
    return found;
}

int side_in_span(double x, const og_snode* node) {
    if (x < *node->t + OG_PARAM_TOL) {
        return -1;
    }
    return x > *node->next->t - OG_PARAM_TOL ? 1 : 0;
}

og_spline* last_spline(const og_curve* c) {
    og_spline* s = c->bs0;
    for (int i = 1; i < c->nbs && s->next != nullptr; ++i) {
        s = s->next;
    }
    return s;
}

// One parameter of the solver: on a single spline, or on a curve whose current spline moves.
struct slot {
    og_spline* spline;
    og_curve* curve;
    double* x;
    double* target;
    int wrap;
    int side;
    // The state restored when a step is retried.
    og_spline* kept_spline;
    og_snode* kept_node;
    double kept_x;
    int kept_side;

    og_snode* node() const { return spline->node; }
    void remember() {
        kept_spline = spline;
        kept_node = spline->node;
        kept_x = *x;
        kept_side = side;
    }
    void restore() {
        spline = kept_spline;
        spline->node = kept_node;
        if (curve != nullptr) {
            curve->bs = spline;
        }
        *x = kept_x;
        side = kept_side;
    }
    // Enters the span that follows (forward) or precedes the current one.
    void cross(bool forward) {
        og_snode* n = forward ? next_span(spline, node()) : prev_span(spline, node());
        if (n == nullptr) {
            og_spline* to = nullptr;
            if (curve != nullptr) {
                bool at_ring_end = forward ? spline == last_spline(curve) : spline == curve->bs0;
                if (!at_ring_end || wrap >= 1) {
                    to = forward ? spline->next : spline->prev;
                }
            } else if (wrap >= 1) {
                to = spline;
            }
            if (to == nullptr) {
                return;  // clamped at the domain end
            }
            n = forward ? first_span(to) : last_span(to);
            if (n == nullptr) {
                return;
            }
            spline = to;
            if (curve != nullptr) {
                curve->bs = to;
            }
        }
        spline->node = n;
        *x = forward ? *n->t : *n->next->t;
        side = forward ? -1 : 1;
    }
    // Moves by fraction d towards the target.
    void move(double d) {
        double s0 = *node()->t, s1 = *node()->next->t;
        double T = *target;
        double y = *x + d * (T - *x);
        if (T > s1) {
            if (side != 1) {
                if (y > s1 - OG_PARAM_TOL) {
                    *x = s1;
                    side = 1;
                } else {
                    *x = y;
                    side = 0;
                }
            } else {
                cross(true);
            }
        } else if (T < s0) {
            if (side != -1) {
                if (y < s0 + OG_PARAM_TOL) {
                    *x = s0;
                    side = -1;
                } else {
                    *x = y;
                    side = 0;
                }
            } else {
                cross(false);
            }
        } else {
            *x = y;
            side = side_in_span(y, node());
        }
    }
    // The fraction of the step that carries the parameter 0.1 % of its span beyond the span's end.
    double fraction() const {
        double s0 = *node()->t, s1 = *node()->next->t;
        double margin = 0.001 * (s1 - s0);
        double T = *target;
        if (T > s1) {
            return std::min(1.0, (s1 + margin - *x) / (T - *x));
        }
        if (T < s0) {
            return std::min(1.0, (*x - (s0 - margin)) / (*x - T));
        }
        return 1.0;
    }
};

int clamp_on_curve(og_curve* curve, double* t, int* side) {
    if (curve == nullptr || curve->bs0 == nullptr || curve->nbs <= 0) {
        return -1;
    }
    double start[2], end[2];
    og_spline* last = last_spline(curve);
    if (og_spline_domain(curve->bs0, start) != 0 || og_spline_domain(last, end) != 0) {
        return -1;
    }
    if (og_curve_find_span(curve, t) < 0) {
        return -1;
    }
    if (*t >= end[1] || *t <= start[0]) {
        bool at_end = *t >= end[1];
        curve->bs = at_end ? last : curve->bs0;
        *t = at_end ? end[1] : start[0];
        curve->bs->node = at_end ? last_span(curve->bs) : first_span(curve->bs);
        if (curve->bs->node == nullptr) {
            return -1;
        }
        *side = at_end ? 1 : -1;
        return 0;
    }
    if (curve->bs == nullptr || !non_empty(curve->bs->node)) {
        return -1;
    }
    *side = side_in_span(*t, curve->bs->node);
    return 0;
}

using slot_array = og_local_array<slot, 8>;

}  // namespace

int og_param_clamp(og_spline* spline, double* t, int* side) {
    double domain[2];
    if (spline == nullptr || t == nullptr || side == nullptr || og_spline_domain(spline, domain) != 0) {
        return -1;
    }
    if (*t >= domain[1]) {
        *t = domain[1];
        spline->node = last_span(spline);
        *side = 1;
        return spline->node != nullptr ? 0 : -1;
    }
    if (*t <= domain[0]) {
        *t = domain[0];
        spline->node = first_span(spline);
        *side = -1;
        return spline->node != nullptr ? 0 : -1;
    }
    og_spline_find_span(*t, spline);
    if (!non_empty(spline->node)) {
        return -1;
    }
    *side = side_in_span(*t, spline->node);
    return 0;
}

int og_param_solver_run(og_param_solver* solver) {
    if (solver == nullptr || solver->step == nullptr || solver->evaluate == nullptr) {
        return -1;
    }
    int n = solver->nspline + solver->ncurve;
    slot_array slots(std::max(n, 1));
    for (int i = 0; i < n; ++i) {
        slot& s = slots[i];
        std::memset(&s, 0, sizeof s);
        bool on_curve = i >= solver->nspline;
        int j = on_curve ? i - solver->nspline : i;
        s.curve = on_curve ? solver->curves[j] : nullptr;
        s.x = on_curve ? &solver->curve_params[j] : &solver->spline_params[j];
        s.target = on_curve ? &solver->curve_targets[j] : &solver->spline_targets[j];
        s.wrap = on_curve ? solver->curve_wrap[j] : solver->spline_wrap[j];
        int r = on_curve ? clamp_on_curve(s.curve, s.x, &s.side)
                         : og_param_clamp(solver->splines[j], s.x, &s.side);
        if (r != 0) {
            return -1;
        }
        s.spline = on_curve ? s.curve->bs : solver->splines[j];
        *s.target = *s.x;
    }
    solver->error = 0;
    solver->evaluate(solver);
    if (solver->error != 0) {
        return -1;
    }
    double a = solver->residual;
    if (solver->extra_iter <= 0) {
        return 0;
    }
    double b = a;
    for (int iter = 0; iter < solver->max_iter && solver->extra_iter > 0; ++iter) {
        solver->step(solver);
        if (solver->error != 0) {
            return -1;
        }
        double d = 1.0;
        for (int i = 0; i < n; ++i) {
            d = std::min(d, slots[i].fraction());
        }
        for (;;) {
            for (int i = 0; i < n; ++i) {
                slots[i].remember();
            }
            for (int i = 0; i < n; ++i) {
                slots[i].move(d);
            }
            solver->evaluate(solver);
            if (solver->error != 0) {
                return -1;
            }
            a = solver->residual;
            if (b < 1.0) {
                --solver->extra_iter;
            }
            if (a >= b && d > 0.1 && solver->extra_iter > 0) {
                for (int i = 0; i < n; ++i) {
                    slots[i].restore();
                }
                d *= 0.5;
                continue;
            }
            break;
        }
        b = std::min(a, b);
    }
    return std::fabs(a) <= 1.0 ? 0 : 1;
}

int og_spline_param_search(og_spline* spline, double* t, og_param_step_fn step, og_param_step_fn value,
                           void* user, int max_iter, int max_after) {
    int side = 0;
    if (t == nullptr || step == nullptr || value == nullptr || og_param_clamp(spline, t, &side) != 0) {
        return -1;
    }
    bool wraps = og_spline_form_cached(spline) >= 1;
    int error = 0;
    double x = *t;
    double h = value(spline, x, user, &error);
    if (error != 0) {
        return -1;
    }
    bool has_lower = false, has_upper = false;
    double lower = 0.0, upper = 0.0;
    int after = 0;
    for (int iter = 0; iter < max_iter; ++iter) {
        double u = step(spline, x, user, &error);
        if (error != 0) {
            *t = x;
            return -1;
        }
        if (u < x) {
            upper = has_upper ? std::min(upper, x) : x;
            has_upper = true;
        } else {
            lower = has_lower ? std::max(lower, x) : x;
            has_lower = true;
        }
        og_snode* node = spline->node;
        double s0 = *node->t, s1 = *node->next->t;
        if (has_lower && has_upper && (u <= lower || u >= upper)) {
            u = 0.5 * (lower + upper);
        } else if (u > s1) {
            if (x < s1) {
                u = s1;
            } else {
                og_snode* n = next_span(spline, node);
                if (n == nullptr && !wraps) {
                    break;
                }
                spline->node = n != nullptr ? n : first_span(spline);
                u = *spline->node->t;
                has_lower = has_upper = false;
            }
        } else if (u < s0) {
            if (x > s0) {
                u = s0;
            } else {
                og_snode* n = prev_span(spline, node);
                if (n == nullptr && !wraps) {
                    break;
                }
                spline->node = n != nullptr ? n : last_span(spline);
                u = *spline->node->next->t;
                has_lower = has_upper = false;
            }
        }
        double v = value(spline, u, user, &error);
        if (error != 0) {
            *t = x;
            return -1;
        }
        if (h < 1.0) {
            if (v > h || after >= max_after) {
                break;
            }
            ++after;
        }
        x = u;
        h = v;
    }
    *t = x;
    return h <= 1.0 ? 0 : 1;
}
