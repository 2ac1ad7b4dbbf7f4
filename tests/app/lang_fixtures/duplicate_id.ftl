greeting = Hello
farewell = Goodbye
greeting = Hello again
