#pragma once

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

namespace orrinel {

// A value or the error that kept it from being made; errors cross service seams as values, never as
// exceptions. A result is never dropped unread: a caller that has no use for it says so with `std::ignore =`
// and a reason.
template <class E> struct Unexpected { E error; };

template <class E> Unexpected<std::decay_t<E>> unexpected(E&& error) {
    return {std::forward<E>(error)};
}

template <class T, class E> class [[nodiscard]] Expected;

namespace expected_detail {
template <class R> struct IsExpected : std::false_type {};
template <class T, class E> struct IsExpected<Expected<T, E>> : std::true_type {};
} // namespace expected_detail

template <class T, class E> class [[nodiscard]] Expected {
public:
    using value_type = T;
    using error_type = E;

    Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    template <class G>
    Expected(Unexpected<G> failure) : m_state(std::in_place_index<1>, E(std::move(failure.error))) {}

    bool hasValue() const { return m_state.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    T& value() & {
        assert(hasValue());
        return std::get<0>(m_state);
    }
    const T& value() const& {
        assert(hasValue());
        return std::get<0>(m_state);
    }
    T&& value() && {
        assert(hasValue());
        return std::get<0>(std::move(m_state));
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const E& error() const {
        assert(!hasValue());
        return std::get<1>(m_state);
    }

    // The value, or the fallback when there is none.
    template <class U> T valueOr(U&& fallback) const& {
        return hasValue() ? value() : static_cast<T>(std::forward<U>(fallback));
    }
    template <class U> T valueOr(U&& fallback) && {
        return hasValue() ? std::move(*this).value() : static_cast<T>(std::forward<U>(fallback));
    }

    // The function applied to the value; an error passes through unchanged.
    template <class F>
    auto
    transform(F&& function) const& -> Expected<std::remove_cvref_t<std::invoke_result_t<F, const T&>>, E> {
        if (!hasValue()) {
            return unexpected(error());
        }
        return std::forward<F>(function)(value());
    }
    template <class F>
    auto transform(F&& function) && -> Expected<std::remove_cvref_t<std::invoke_result_t<F, T&&>>, E> {
        if (!hasValue()) {
            return unexpected(error());
        }
        return std::forward<F>(function)(std::move(*this).value());
    }

    // The next step, which may fail in its turn, run on the value; an error passes through without running
    // it.
    template <class F> auto andThen(F&& function) const& -> std::invoke_result_t<F, const T&> {
        using Next = std::invoke_result_t<F, const T&>;
        static_assert(expected_detail::IsExpected<Next>::value &&
                          std::is_same_v<typename Next::error_type, E>,
                      "andThen's step returns an Expected with the same error type");
        if (!hasValue()) {
            return unexpected(error());
        }
        return std::forward<F>(function)(value());
    }
    template <class F> auto andThen(F&& function) && -> std::invoke_result_t<F, T&&> {
        using Next = std::invoke_result_t<F, T&&>;
        static_assert(expected_detail::IsExpected<Next>::value &&
                          std::is_same_v<typename Next::error_type, E>,
                      "andThen's step returns an Expected with the same error type");
        if (!hasValue()) {
            return unexpected(error());
        }
        return std::forward<F>(function)(std::move(*this).value());
    }

    friend bool operator==(const Expected&, const Expected&) = default;

private:
    std::variant<T, E> m_state;
};

// Expected<void, E>: success carries nothing.
template <class E> class [[nodiscard]] Expected<void, E> {
public:
    using value_type = void;
    using error_type = E;

    Expected() = default;
    template <class G>
    Expected(Unexpected<G> failure) : m_error(E(std::move(failure.error))), m_failed(true) {}

    bool hasValue() const { return !m_failed; }
    explicit operator bool() const { return hasValue(); }
    const E& error() const {
        assert(m_failed);
        return m_error;
    }

    // The next step, run only after a success.
    template <class F> auto andThen(F&& function) const -> std::invoke_result_t<F> {
        using Next = std::invoke_result_t<F>;
        static_assert(expected_detail::IsExpected<Next>::value &&
                          std::is_same_v<typename Next::error_type, E>,
                      "andThen's step returns an Expected with the same error type");
        if (m_failed) {
            return unexpected(m_error);
        }
        return std::forward<F>(function)();
    }

    friend bool operator==(const Expected&, const Expected&) = default;

private:
    E m_error{};
    bool m_failed = false;
};

} // namespace orrinel
