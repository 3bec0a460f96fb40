#pragma once
// The walk over a class's numbered check rules, shared by check (stop at the first failure and answer
// its number) and report (print every failure and answer 100 when any failed).
#include "CurveKernel/Objects/OgClass.h"

struct og_rule_sink {
    const void* object;
    bool report;
    int indent;
    int first = 0;

    // True when the rules must stop here.
    bool fail(int rule) {
        if (first == 0) {
            first = rule;
        }
        if (report) {
            og_print_message(object, rule, indent);
            return false;
        }
        return true;
    }
};

template <class T>
int og_rules_check(T* object, void (*rules)(T*, og_rule_sink&)) {
    if (object == nullptr) {
        return -1;
    }
    og_rule_sink sink{object, false, 0};
    rules(object, sink);
    return sink.first;
}

template <class T>
int og_rules_report(T* object, int indent, void (*rules)(T*, og_rule_sink&)) {
    if (object == nullptr) {
        return 100;
    }
    og_rule_sink sink{object, true, indent};
    rules(object, sink);
    return sink.first != 0 ? 100 : 0;
}
