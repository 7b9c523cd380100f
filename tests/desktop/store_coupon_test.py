#!/usr/bin/env python3
"""A coupon as an owner sets it up, in the real window: typed " sum mer 10 " it is kept as "SUMMER10",
and typed "summer10" at the till it takes its 10 % off the sale."""

import unittest

from receipt_queue import WATER
from till_window import ENTER, TillTestCase


class StoreCouponTest(TillTestCase):
    def test_a_coupon_typed_loosely_is_normalised_and_applies_at_the_till(self):
        self.sign_in_owner()
        self.till.button("العروض والولاء")
        self.till.button("القسائم")
        self.till.button("قسيمة جديدة")
        code = self.till.found("document.querySelector('input[name=coupon-code]')")
        self.till.type_into(code, " sum mer 10 ")
        value = self.till.found("document.querySelector('input[name=offer-value]')")
        self.till.type_into(value, "10")
        self.till.button("حفظ")
        self.till.wait_text("تم الحفظ.")
        self.till.wait("[...document.querySelectorAll('[data-list=coupons] tbody tr')].some((r) => r.innerText.includes('SUMMER10'))")

        self.till.button("شاشة البيع")
        self.till.wait("document.activeElement && document.activeElement.id === 'wn-scan-input'", timeout=60)
        self.till.type_focused(WATER + ENTER)
        self.till.type_focused(WATER + ENTER)
        self.till.wait("document.querySelector(\"[data-figure='total'] bdi\")?.textContent === '2.00'")
        field = self.till.field("قسيمة الخصم")
        self.till.type_into(field, "summer10")
        self.till.button("تطبيق")
        self.till.wait("document.querySelector(\"[data-figure='total'] bdi\")?.textContent === '1.80'")
        self.till.wait_text("إزالة القسيمة")


if __name__ == "__main__":
    unittest.main(verbosity=2)
