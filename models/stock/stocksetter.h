#pragma once
// Property setters of the stock models: store the value and emit the
// change signal only when the value differs, then run `after` (a statement,
// e.g. marking unsaved changes).

#define STOCK_SETTER_THEN(Class, Setter, Type, member, Signal, after) \
    void Class::Setter(Type value)                                    \
    {                                                                 \
        if (member == value)                                          \
            return;                                                   \
        member = value;                                               \
        emit Signal(member);                                          \
        after;                                                        \
    }

#define STOCK_SETTER(Class, Setter, Type, member, Signal) \
    STOCK_SETTER_THEN(Class, Setter, Type, member, Signal, (void)0)
