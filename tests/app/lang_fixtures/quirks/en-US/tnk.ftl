# Messages that exercise the corners of translate().
-brand = Tarnwick
plain = Just text
branded = Welcome to { -brand }!
dangling = Missing { no-such-message } here
attributes-only =
    .title = A title, but no value
only-english = Only in English
